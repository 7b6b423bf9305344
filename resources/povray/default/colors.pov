// The texture and material macros of the LDraw colours, one pair per material kind:
//   ldrawTex<Kind>(ldCode, pngIdx, forMat): the body of a texture of colour ldCode (its row in
//     ldColor), with the texture image pngIdx of pngInfo over it when pngIdx >= 0 (mapped by
//     the mesh's uv coordinates); forMat is true for the texture of a material.
//   ldrawMat<Kind>(ldCode, matTex): the body of a material with the texture matTex; transparent
//     colours get an interior.
// Kinds: Plain, Plastic, Chrome, Pearl, Rubber, MatteMetal, Metal.
#ifndef (doRadiosity) #declare doRadiosity = false; #end

#if (doRadiosity)
 #declare ldAmbient = 0;
#else
 #declare ldAmbient = 0.1;
#end

#declare ldFinPlain = finish { ambient ldAmbient diffuse 0.8 }
#declare ldFinPlastic = finish { ambient ldAmbient diffuse 0.7 specular 0.5 roughness 0.02 reflection 0.03 }
#declare ldFinChrome = finish { ambient ldAmbient diffuse 0.2 specular 0.8 roughness 0.01 brilliance 4 metallic reflection { 0.6 metallic } }
#declare ldFinPearl = finish { ambient ldAmbient diffuse 0.6 specular 0.4 roughness 0.05 metallic 0.5 reflection 0.08 }
#declare ldFinRubber = finish { ambient ldAmbient diffuse 0.8 specular 0.05 roughness 0.2 }
#declare ldFinMatteMetal = finish { ambient ldAmbient diffuse 0.6 specular 0.3 roughness 0.1 brilliance 2 metallic }
#declare ldFinMetal = finish { ambient ldAmbient diffuse 0.5 specular 0.6 roughness 0.02 brilliance 3 metallic reflection { 0.3 metallic } }

// The colour of a code: its ldColor row, transparency as filter; grey when it is not listed.
#macro ldColorOf(ldCode)
 #local ldIdx = getColorIndex(ldCode);
 #if (ldIdx >= 0)
  #local ldCol = srgbf <ldColor[ldIdx][1], ldColor[ldIdx][2], ldColor[ldIdx][3], 1 - ldColor[ldIdx][4]>;
 #else
  #local ldCol = srgbf <0.5, 0.5, 0.5, 0>;
 #end
 ldCol
#end

#macro ldTexCommon(ldCode, pngIdx, ldFin)
 #if (pngIdx >= 0)
  uv_mapping
  pigment { ldPngPigment(pngIdx, ldColorOf(ldCode)) }
 #else
  pigment { color ldColorOf(ldCode) }
 #end
 finish { ldFin }
#end

#macro ldMatCommon(ldCode, matTex)
 texture { matTex }
 #local ldIdx = getColorIndex(ldCode);
 #if (ldIdx >= 0)
  #if (ldColor[ldIdx][4] < 1)
   interior { ior 1.45 }
  #end
 #end
#end

#macro ldrawTexPlain(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinPlain) #end
#macro ldrawTexPlastic(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinPlastic) #end
#macro ldrawTexChrome(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinChrome) #end
#macro ldrawTexPearl(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinPearl) #end
#macro ldrawTexRubber(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinRubber) #end
#macro ldrawTexMatteMetal(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinMatteMetal) #end
#macro ldrawTexMetal(ldCode, pngIdx, forMat) ldTexCommon(ldCode, pngIdx, ldFinMetal) #end

#macro ldrawMatPlain(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
#macro ldrawMatPlastic(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
#macro ldrawMatChrome(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
#macro ldrawMatPearl(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
#macro ldrawMatRubber(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
#macro ldrawMatMatteMetal(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
#macro ldrawMatMetal(ldCode, matTex) ldMatCommon(ldCode, matTex) #end
