// sfSeam(sfMin, sfMax): placed inside a part's mesh, scales the part about its centre so that
// it ends seamSize/2 inside its box on every side, which leaves a thin dark seam between
// parts that touch. Sides shorter than twice seamSize are not scaled.
#ifndef (seamSize) #declare seamSize = 0.3; #end

#macro sfSeamScale(sfLen)
 #if (sfLen > 2*seamSize)
  ((sfLen - seamSize)/sfLen)
 #else
  1
 #end
#end

#macro sfSeam(sfMin, sfMax)
 #local sfSize = sfMax - sfMin;
 #local sfCentre = (sfMin + sfMax)/2;
 translate -sfCentre
 scale <sfSeamScale(sfSize.x), sfSeamScale(sfSize.y), sfSeamScale(sfSize.z)>
 translate sfCentre
#end
