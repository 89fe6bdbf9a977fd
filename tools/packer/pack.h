// The packer's compression, shared by selvatrix-pack and selvatrix-size-report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The payload of tools/packer/packed_format.h for `show`: the smallest of the
// LZMA property choices tried. Empty when liblzma fails or the show is larger
// than the stub can unpack.
std::vector<uint8_t> packShow(const std::vector<uint8_t>& show);
// One property choice only (lc, lp, pb); what the report uses to price parts of the show.
std::vector<uint8_t> packShowWith(const std::vector<uint8_t>& show, int lc, int lp, int pb);
// The inverse, for the packer's own check; false when the payload does not decode.
bool unpackShow(const std::vector<uint8_t>& payload, std::vector<uint8_t>* show);

bool readWholeFile(const std::string& path, std::vector<uint8_t>* bytes);
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
