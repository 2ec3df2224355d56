// The files the monkey loads: those of the folders it is given, and made-up ones (garbage of
// every kind, damaged copies of the given files, small good pictures, odd names).
#pragma once

#include <string>
#include <vector>

#include "Dice.h"

namespace gw::monkey {

// Every regular file under the folders, in a fixed order.
std::vector<std::string> FilesUnder(const std::vector<std::string>& folders);

// Makes the made-up files in `folder` (which exists) from `sources`; returns their paths.
std::vector<std::string> MakeUpPictures(const std::string& folder, const std::vector<std::string>& sources, Dice& dice);

}  // namespace gw::monkey
