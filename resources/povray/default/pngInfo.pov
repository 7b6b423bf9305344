// Pigments of the texture images listed in pngInfo (alpha, repeatS, repeatT, file name; "1"
// or "0"). An image that does not repeat in either direction is mapped once; an image with
// alpha shows the base colour where it is transparent.
#macro ldPngOnce(pngIdx)
 (strcmp(pngInfo[pngIdx][1], "1") != 0 | strcmp(pngInfo[pngIdx][2], "1") != 0)
#end

#macro ldPngImage(pngIdx)
 image_map {
  png pngInfo[pngIdx][3]
  #if (ldPngOnce(pngIdx)) once #end
  interpolate 2
 }
#end

// The body of a pigment: the image over the base colour.
#macro ldPngPigment(pngIdx, baseColor)
 #if (strcmp(pngInfo[pngIdx][0], "1") = 0)
  image_pattern {
   png pngInfo[pngIdx][3]
   #if (ldPngOnce(pngIdx)) once #end
   interpolate 2
   use_alpha
  }
  // the pattern of use_alpha is the image's transparency: 0 where it is opaque
  pigment_map {
   [0 ldPngImage(pngIdx)]
   [1 color baseColor]
  }
 #else
  ldPngImage(pngIdx)
 #end
#end
