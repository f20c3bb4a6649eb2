#pragma once
// The process-wide uniform random source (MT19937 behind a [0, 1) adapter). Not synchronised:
// meant for one thread at a time.

namespace Ky {

// A uniform value in [a, b); a process that never seeds gets the sequence of seed 1.
double Random(double a, double b);
// Re-seeds the generator.
void SRandom(int seed);

}  // namespace Ky
