// Loads a picture as the window does (its bytes read, decoded whole, turned upright) a number of
// times, and prints the median wall time of one load: bench/pictures-in compares it with other
// decoders and with itself on a turned copy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "picture/PictureFile.h"
#include "platform/Concurrency.h"
#include "platform/Error.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_load FILE [ROUNDS] [--no-autorotate]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  gw::PictureReading reading;
  reading.parallelism = gw::Parallelism::OfMachine();  // as the window reads
  reading.autorotate = !(argc > 3 && std::string(argv[3]) == "--no-autorotate");
  std::vector<double> seconds;
  try {
    for (int i = 0; i < rounds; ++i) {
      gw::TPicture picture;
      const auto start = std::chrono::steady_clock::now();
      gw::LoadPictureFile(picture, argv[1], reading);
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picture_load: %s\n", gw::ErrorText(e).c_str());
    return 1;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.6f\n", seconds[seconds.size() / 2]);
  return 0;
}
