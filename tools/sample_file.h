// Writing mono 16-bit sample points: .wav (44100 Hz) or
// .raw (little-endian points as they are).
#pragma once

#include <cstdint>
#include <string>

// False with `error` set when the suffix is neither or the file cannot be written.
bool writeSamplePoints(const std::string& path, const int16_t* points, uint32_t count, std::string* error);
bool isSamplePath(const std::string& path);
