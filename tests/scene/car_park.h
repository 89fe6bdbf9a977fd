// The opening records of the shipped car park (parking4.scn) as stored, for
// the reader's, the compiler's and the shipped streams' tests, and the hex
// form the scene tests write streams in.
#pragma once

#include "scene/scene_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Bytes written as hex pairs; anything else between them is skipped.
inline std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    unsigned value = 0;
    int digits = 0;
    for (const char c : hex) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) continue;
        value = value * 16 + unsigned(d);
        if (++digits == 2) {
            bytes.push_back(uint8_t(value));
            value = 0;
            digits = 0;
        }
    }
    return bytes;
}

// Column 0 (a box of 6 x 6 faces, 6 high), the first light, the first copy of
// the column and its move 40 along x: the stream's first four records.
inline const std::string carParkOpening =
    "01 00 00 06 00 00 00 06 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 80 3f 00 00 c0 40 00 00 80 3f 00 00 00 00 00 00 00 00 00 00 00 00"
    "04 00 00 00 00 20 c1 00 00 00 00 00 00 20 41 00 00 80 3f 00 00 80 3f 00 00 80 3f"
    "cd cc cc 3d 9a 99 19 3f 9a 99 99 3e 00"
    "15 01 00 00 00 00 00"
    "12 01 00 00 00 20 42 00 00 00 00 00 00 00 00 00 00 00 00";

// Their text form, as the compiler reads it.
inline const std::string carParkOpeningText =
    "box object=0 countU=6 countV=6 spareCount=1 sy=6\n"
    "light x=-10 y=0 z=10 ambient=0.1 diffuse=0.6 specular=0.3\n"
    "copy object=1 source=0\n"
    "transform object=1 mode=translate x=40\n";

// The materials of the column and of the room (object 9) and the room's flip,
// back to back further on.
inline const std::string carParkRoom =
    "13 00 00 01 00 00 00 00 00 00 00 01 06 01 00 0a 63 6f 6c 75 6d 6e 2e 70 74 78"
    "13 09 00 01 00 00 00 00 00 00 00 0a 02 04 00 09 70 61 72 65 64 2e 70 74 78"
    "14 09 00";

inline const std::string carParkRoomText =
    "material object=0 baseTexture=column.ptx repeatT=6\n"
    "material object=9 baseTexture=pared.ptx repeatS=10 repeatT=2 repeatR=4\n"
    "flip object=9\n";

// The column and the light as `carParkOpening` decodes.
inline void expectCarParkColumnAndLight(const std::vector<SceneRecord>& r)
{
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0].type, RecordBox);
    EXPECT_EQ(r[0].objectIndex, 0);
    EXPECT_EQ(r[0].box.countU, 6u);
    EXPECT_EQ(r[0].box.countV, 6u);
    EXPECT_EQ(r[0].box.spareCount, 1u);
    EXPECT_EQ(r[0].box.placement.sy, 6.0f);
    EXPECT_EQ(r[0].box.placement.sx, 1.0f);
    EXPECT_EQ(r[0].box.placement.tx, 0.0f);
    EXPECT_EQ(r[1].type, RecordLight);
    EXPECT_EQ(r[1].light.x, -10.0f);
    EXPECT_EQ(r[1].light.z, 10.0f);
    EXPECT_EQ(r[1].light.ambient, 0.1f);
    EXPECT_EQ(r[1].light.diffuse, 0.6f);
    EXPECT_EQ(r[1].light.specular, 0.3f);
    EXPECT_EQ(r[1].light.hasName, 0);
}
