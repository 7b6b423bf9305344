// corFOV(fov): the horizontal camera angle for the horizontal field of view fov (degrees) of
// the editing view, whose width to height is srcAspectRatio. Without doCorFOV, or for an image
// no wider than the view, the view's horizontal framing is kept; with doCorFOV a wider image
// keeps the view's vertical framing and shows more at the sides.
#ifndef (doCorFOV) #declare doCorFOV = true; #end
#ifndef (dstAspectRatio) #declare dstAspectRatio = image_width/image_height; #end
#ifndef (srcAspectRatio) #declare srcAspectRatio = dstAspectRatio; #end

#macro corFOV(fov)
 #local corTan = tan(radians(fov)/2);
 #if (doCorFOV & dstAspectRatio > srcAspectRatio)
  #local corTan = corTan/srcAspectRatio*dstAspectRatio;
 #end
 degrees(2*atan(corTan))
#end
