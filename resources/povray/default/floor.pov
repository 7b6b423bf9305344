// The floor: a plane touching the model from below (LDraw's y axis points down, so the floor
// lies at maxY).
#ifndef (maxY) #declare maxY = 0; #end
#ifndef (doRadiosity) #declare doRadiosity = false; #end

plane {
 y, maxY
 texture {
  pigment { color srgb <0.92, 0.92, 0.9> }
  finish {
   #if (doRadiosity) ambient 0 #else ambient 0.1 #end
   diffuse 0.75
   specular 0.05
   roughness 0.1
  }
 }
}
