// Installs the content generators of flexible parts: the factory the document asks for a
// subfile's generator, and the preparation of their meshes on the loading workers.
#pragma once

void installGenerators();
void removeGenerators();
