// The document kind of a (sub)file: what a new one starts as, and what its generator or its
// edit session says it holds.
#pragma once

enum TLDDocKind : int { dkModel = 0, dkPart = 1, dkPath = 2, dkSpring = 3, dkUnknown = 4 };

// A part, a path part or a spring part.
constexpr bool isPartDocKind(TLDDocKind kind) { return kind == dkPart || kind == dkPath || kind == dkSpring; }
