// How much of a picture's work goes to a second core. Both choices can be forced from the
// environment, so that tests can hold each path against the other on small pictures:
//   GLYPHWEAVE_THREADS=1 keeps all of it on the calling thread, 2 gives a conversion's reading
//   a thread of its own whatever the picture's size;
//   GLYPHWEAVE_SPLIT=off keeps a JPEG on one decoder, GLYPHWEAVE_SPLIT=N has a second decoder
//   start at row N (of the picture, or of the shrunk picture when a conversion shrinks it)
//   wherever a file can be split. A picture too short for that row is not split.
#pragma once

namespace gw {

// The forced number of threads, 0 when the environment forces none.
int ForcedThreads();

// Where a picture of `rows` rows read in two parts starts its second part: `fraction` of the way
// down (0 for a picture too small to split), or the row the environment forces. `rows` (no
// second part) when the source cannot be split or the environment forbids it.
int SplitRow(int rows, bool canSplit, double fraction);

}  // namespace gw
