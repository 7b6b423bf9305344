// The sky: a sphere around everything, light blue at the horizon and deeper blue straight up
// (up is -y in LDraw coordinates).
sky_sphere {
 pigment {
  gradient -y
  color_map {
   [0.0 color srgb <0.75, 0.85, 1.0>]
   [1.0 color srgb <0.25, 0.4, 0.8>]
  }
  scale 2
  translate -y
 }
}
