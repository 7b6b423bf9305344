// corFOV(fov): the horizontal camera angle for the vertical field of view fov (degrees) of
// the editing view. With doCorFOV the vertical framing of the editing view is kept for the
// aspect ratio of the rendered image, unless that image is narrower than the view: then the
// horizontal framing is kept. Without doCorFOV the view's own aspect ratio decides.
#ifndef (doCorFOV) #declare doCorFOV = true; #end
#ifndef (dstAspectRatio) #declare dstAspectRatio = image_width/image_height; #end
#ifndef (srcAspectRatio) #declare srcAspectRatio = dstAspectRatio; #end

#macro corFOV(fov)
 #local corHalf = radians(fov)/2;
 #if (doCorFOV & dstAspectRatio >= srcAspectRatio)
  #local corAspect = dstAspectRatio;
 #else
  #local corAspect = srcAspectRatio;
 #end
 degrees(2*atan(tan(corHalf)*corAspect))
#end
