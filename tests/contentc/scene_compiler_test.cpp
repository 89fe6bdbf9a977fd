// The scene compiler and decompiler: each class of bad input is reported at
// its line, the stored layout is exact, and text and bytes convert both ways.
#include "contentc/compiled.h"
#include "scene/car_park.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The texture directory as these tests see it. The cases for unknown textures use marble.ptx and
// rock.ptx, so those names must stay out of this list.
const std::vector<std::string> kTextures = {"column.ptx", "pared.ptx", "vel.ptx", "terreno.ptx"};

// The source goes in as text; "s.scn.txt" is just the label that the messages carry before the
// line number, and no such file is read.
Compiled compile(const std::string& source)
{
    return compileQuietly([&](std::vector<uint8_t>* bytes, Diagnostics& diag) {
        return compileSceneSource("s.scn.txt", source, kTextures, bytes, diag);
    });
}
}

TEST(SceneCompiler, ReportsEachClassOfBadInputWithItsLine)
{
    const std::string box = "box object=0 countU=1 countV=1\n";   // bad record goes on line 3
    const std::string header = "# the room\n" + box;
    const std::string light = "light x=0 y=0 z=0 ambient=0 diffuse=1 specular=0";
    struct Case {
        const char* what;
        std::string source;
        std::string expected;   // the first message
    };
    const std::vector<Case> cases = {
        {"unknown record", header + "torus object=1", "s.scn.txt:3: unknown record 'torus' (sphere, box, cylinder, light, deform, transform, material, flip, copy, other)"},
        {"unknown field", header + "flip object=0 twice=1", "s.scn.txt:3: 'flip' has no field 'twice'"},
        {"missing field", header + "sphere object=1 rings=4", "s.scn.txt:3: 'sphere' needs the field 'segments'"},
        {"missing object", header + "flip", "s.scn.txt:3: 'flip' needs the field 'object'"},
        {"object index above 127", header + "box object=128 countU=1 countV=1",
         "s.scn.txt:3: 'object' = 128: object index above 127"},
        {"copy source above 127", header + "copy object=1 source=300", "s.scn.txt:3: 'source' = 300: object index above 127"},
        {"negative count", header + "box object=1 countU=-1 countV=1", "s.scn.txt:3: 'countU' = -1 is out of range 0..4294967295"},
        {"count past 32 bits", header + "cylinder object=1 segments=4294967296 rows=1",
         "s.scn.txt:3: 'segments' = 4294967296 is out of range 0..4294967295"},
        {"repeat past a byte", header + "material object=0 baseTexture=vel.ptx repeatS=256",
         "s.scn.txt:3: 'repeatS' = 256 is out of range 0..255"},
        {"real too large for a float", header + "transform object=0 mode=scale x=1e39",
         "s.scn.txt:3: 'x' does not fit a 32-bit float"},
        {"not a number", header + "transform object=0 mode=translate x=far", "s.scn.txt:3: 'x' must be a number, found 'far'"},
        {"unknown mode", header + "transform object=0 mode=shear",
         "s.scn.txt:3: 'mode' is translate, rotate, scale or a number 0..4294967295, not 'shear'"},
        {"texture not in the directory", header + "material object=0 baseTexture=marble.ptx",
         "s.scn.txt:3: texture 'marble.ptx' is not in the texture directory"},
        {"deform texture not in the directory", header + "deform object=0 mode=displace x=1 texture=rock.ptx",
         "s.scn.txt:3: texture 'rock.ptx' is not in the texture directory"},
        {"deform of an object that does not exist", header + "deform object=5 mode=displace x=1 texture=vel.ptx",
         "s.scn.txt:3: 'object' = 5 names an object not made yet"},
        {"transform of an object that does not exist", header + "transform object=2 mode=translate",
         "s.scn.txt:3: 'object' = 2 names an object not made yet"},
        {"copy of an object that does not exist", header + "copy object=2 source=9",
         "s.scn.txt:3: 'source' = 9 names an object not made yet"},
        {"displace by zero", header + "deform object=0 mode=displace texture=vel.ptx",
         "s.scn.txt:3: displace divides by 'x', which is 0"},
        {"twist by zero", header + "deform object=0 mode=twist x=1 texture=vel.ptx",
         "s.scn.txt:3: twist divides by 'divisor', which is 0"},
        {"more than 50000 vertices", header + "box object=1 countU=1 countV=4166",
         "s.scn.txt:3: the mesh would have 50004 vertices and 149976 indices; an object holds at most 50000 and 150000"},
        {"more than 150000 indices", header + "sphere object=1 rings=100 segments=251",
         "s.scn.txt:3: the mesh would have 25351 vertices and 150600 indices; an object holds at most 50000 and 150000"},
        {"zero count", header + "cylinder object=1 segments=6 rows=0",
         "s.scn.txt:3: a zero count makes no mesh (only a sphere's segments may be 0)"},
        {"unit named with mapping none", header + "material object=0 addTexture=vel.ptx addMapping=none",
         "s.scn.txt:3: 'addTexture' is given but 'addMapping' is none"},
        {"mapping without a texture", header + "material object=0 baseMapping=sphere", "s.scn.txt:3: 'baseMapping' needs 'baseTexture'"},
        {"name with hasName 0", header + light + " hasName=0 name=lamp", "s.scn.txt:3: 'name' is given but 'hasName' is 0"},
        {"hasSpare without a spare", header + "deform object=0 mode=scale hasSpare=2 texture=vel.ptx",
         "s.scn.txt:3: 'hasSpare' needs 'spare'"},
        {"name holding a zero byte", header + light + " name=\"a" + std::string(1, '\0') + "b\"",
         "s.scn.txt:3: a name cannot hold a zero byte"},
        {"other with a known type", header + "other type=20 object=0", "s.scn.txt:3: type 20 is 'flip': write it by its name"},
        {"name over 255 bytes", header + "light x=0 y=0 z=0 ambient=0 diffuse=1 specular=0 name=" + std::string(256, 'n'),
         "s.scn.txt:3: a name has at most 255 bytes, this one 256"},
        {"nine lights", header + repeated(light, 9), "s.scn.txt:11: more than 8 lights in one scene"},
        {"256 records", header + repeated("flip object=0", 255), "s.scn.txt:257: more than 255 records in one scene"},
        {"bad key=value syntax", header + "flip object", "s.scn.txt:3: expected key=value, found 'object'"},
    };
    for (const Case& c : cases) {
        const Compiled result = compile(c.source);
        EXPECT_FALSE(result.ok) << c.what;
        // compileQuietly puts the single byte 0xEE into the output beforehand; finding it
        // unchanged shows that a failed compile wrote nothing, not even the records before the bad
        // one.
        EXPECT_EQ(result.bytes, std::vector<uint8_t>{0xEE}) << c.what;
        ASSERT_FALSE(result.messages.empty()) << c.what;
        // Just the first message is compared, since one bad record may lead to further reports.
        EXPECT_EQ(result.messages[0], c.expected) << c.what;
    }
    // Every bad line is reported, not only the first.
    const Compiled several = compile(box + "flip object=7\nflip object=200\nlight x=0\n");
    for (const char* line : {"s.scn.txt:2: ", "s.scn.txt:3: ", "s.scn.txt:4: "}) {
        bool reported = false;
        for (const std::string& m : several.messages) reported = reported || m.rfind(line, 0) == 0;
        EXPECT_TRUE(reported) << line;
    }
    // The limits themselves are accepted.
    EXPECT_TRUE(compile(box + repeated(light, 8) + repeated("flip object=0", 246)).ok);
    // Index 127 is the highest allowed. The box has 6 x 2 x 4166 = 49992 vertices, one step below
    // the refused count, and the sphere has 100 x 250 x 6 = 150000 indices, exactly the limit. The
    // scene before it holds 1 + 8 + 246 = 255 records.
    EXPECT_TRUE(compile("box object=127 countU=1 countV=4165\nsphere object=0 rings=100 segments=250\n").ok);
}

TEST(SceneCompiler, WritesTheStoredLayoutOfTheCarParksOpeningAndRoom)
{
    const Compiled result = compile(carParkOpeningText + "box object=9 countU=1 countV=1\n" + carParkRoomText);
    ASSERT_TRUE(result.ok) << (result.messages.empty() ? "" : result.messages[0]);
    // The stream is the lead byte 0x80, the record count 8, the records one after another and the
    // tail byte 0x78. The box in the middle is spelled out: type 1, object 9 in two bytes, three
    // counts of 1, then nine floats. 00 00 80 3f is 1.0 in little-endian order, the default scale,
    // while position and rotation default to 0.
    const std::vector<uint8_t> expected = fromHex(
        "80 08" + carParkOpening +
        "01 09 00 01 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 00 80 3f 00 00 80 3f 00 00 80 3f 00 00 00 00 00 00 00 00 00 00 00 00" +
        carParkRoom + "78");
    ASSERT_EQ(result.bytes.size() % 8, 0u);
    // This has to stop the test, because the next check builds a range of expected.size() bytes
    // from the result.
    ASSERT_GE(result.bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(result.bytes.begin(), result.bytes.begin() + long(expected.size())), expected);
    // The expected bytes end with 0x78, so whatever follows can be padding alone and must be zero.
    for (size_t i = expected.size(); i < result.bytes.size(); ++i) EXPECT_EQ(result.bytes[i], 0) << "padding " << i;
}

TEST(SceneDecompiler, RoundTripsEveryRecordAndField)
{
    // The source mixes plain records with values that are easy to lose: negative zero, numbers
    // near the ends of the float range, modes without a name such as 77, flags above 1, an empty
    // name and one with quotes. The material for object 5 is accepted although no record makes
    // that object, unlike a deform or transform.
    const std::string source =
        "sphere object=2 rings=16 segments=0 tx=-0 ty=1e-07 tz=3.4028235e+38  sx=0.1 sy=2 sz=3 rx=1.5707964\n"
        "box object=3 countU=60 countV=60 spareCount=0 sy=0.5\n"
        "cylinder object=4 segments=6 rows=6 rz=-3.1415927\n"
        "light object=9 x=1 y=2 z=3 r=0.25 g=0.5 b=0.75 ambient=0.1 diffuse=0.6 specular=0.3\n"
        "light x=1 y=2 z=3 ambient=0 diffuse=1 specular=0 hasName=7 name=\"a lamp \\\"one\\\"\"\n"
        "light x=1 y=2 z=3 ambient=0 diffuse=1 specular=0 name=\"\"\n"
        "deform object=3 mode=displace x=25 texture=terreno.ptx\n"
        "deform object=3 mode=twist x=0.5 y=-1 z=2 divisor=255 spare=9.5 texture=vel.ptx\n"
        "deform object=3 mode=77 hasSpare=3 spare=-1 texture=vel.ptx\n"
        "transform object=3 mode=rotate x=0.5\n"
        "transform object=3 mode=scale y=2\n"
        "transform object=3 mode=9 x=1\n"
        "material object=3 baseTexture=column.ptx baseMapping=sphere addTexture=vel.ptx repeatS=1 repeatT=0 repeatR=0 "
        "reserved=5\n"
        "material object=4 addTexture=vel.ptx addMapping=6\n"
        "material object=5\n"
        "flip object=3\n"
        "copy object=120 source=3\n"
        "other type=3 object=4\n"
        "other type=255 object=127\n";
    const Compiled first = compile(source);
    ASSERT_TRUE(first.ok) << (first.messages.empty() ? "" : first.messages[0]);
    std::string text, error;
    ASSERT_TRUE(decompileSceneStream(first.bytes.data(), first.bytes.size(), &text, &error)) << error;
    const Compiled second = compile(text);
    ASSERT_TRUE(second.ok) << text;
    EXPECT_EQ(second.bytes, first.bytes) << text;
    // Defaults stay out of the text; the odd values stay in.
    EXPECT_NE(text.find("light object=9 x=1 y=2 z=3 r=0.25 g=0.5 b=0.75 ambient=0.1 diffuse=0.6 specular=0.3\n"),
              std::string::npos)
        << text;
    // spareCount=0 must be written out, since leaving it away would bring back the default, which
    // is not 0. The same goes for the sign in tx=-0, which a plain comparison with 0 would miss.
    EXPECT_NE(text.find("box object=3 countU=60 countV=60 spareCount=0 sy=0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tx=-0 "), std::string::npos) << text;
    // The line feed right after the object shows that a material with nothing set comes back
    // without any of its other fields.
    EXPECT_NE(text.find("material object=5\n"), std::string::npos) << text;
}

namespace {
// A stream of one light whose name is `name`, padded as stored.
std::vector<uint8_t> lightNamed(const std::vector<uint8_t>& name)
{
    // The lead byte, a count of one record, type 4 for a light, and object 0 in two bytes.
    std::vector<uint8_t> bytes = {0x80, 1, 0x04, 0, 0};
    // Nine floats of 4 bytes make the 36: x, y, z, then r, g, b, then ambient, diffuse and
    // specular, all zero.
    bytes.resize(bytes.size() + 36, 0);   // position, colour and weights
    bytes.push_back(1);
    // The length is stored in one byte, so a name passed here must not exceed 255 bytes. The 1
    // before it is the flag that says a name follows.
    bytes.push_back(uint8_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0x78);
    // Rounds up to a multiple of 8 with zeros. For the name "ab" the stream has 5 + 36 + 2 + 2 + 1
    // = 46 bytes, and (46 + 7) / 8 * 8 gives 48.
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);
    return bytes;
}
}

TEST(SceneDecompiler, RefusesStreamsTheTextCannotGiveBack)
{
    std::string named, why;
    // A sound stream from lightNamed is read first, so the later refusal of a name with a zero
    // byte can be put down to that byte and not to the helper's layout. Both temporaries live
    // until the call has returned.
    ASSERT_TRUE(decompileSceneStream(lightNamed({'a', 'b'}).data(), lightNamed({'a', 'b'}).size(), &named, &why)) << why;
    // Object 0 is a default and stays out of the text, whereas a colour of 0 is written because it
    // differs from the default.
    EXPECT_EQ(named, "light x=0 y=0 z=0 r=0 g=0 b=0 ambient=0 diffuse=0 specular=0 name=ab\n");
    const Compiled good = compile("other type=3 object=0\n");   // 80 01 03 00 00 78, padded to 8
    ASSERT_EQ(good.bytes.size(), 8u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // Type 0x14 is 20, a flip, which takes three bytes with its object. In the case of a record
    // past the end, the count promises two, but after the first flip just 0x78 and 0 remain, too
    // few for another. Records in these messages count from 0, so the second one is record 1.
    const std::vector<Case> cases = {
        {"empty", {}, "empty stream"},
        {"another lead byte", {0x81, 0, 0x78, 0, 0, 0, 0, 0}, "the stream does not start with 0x80"},
        {"a record past the end", {0x80, 2, 0x14, 0, 0, 0x78, 0}, "record 1 runs past the end of the stream"},
        {"no tail byte", {0x80, 1, 0x14, 0, 0, 0, 0, 0}, "the records are not followed by 0x78 and zero padding to a multiple of 8 bytes"},
        {"unpadded", {0x80, 1, 0x14, 0, 0, 0x78}, "the records are not followed by 0x78 and zero padding to a multiple of 8 bytes"},
        {"junk in the padding", {0x80, 1, 0x14, 0, 0, 0x78, 0, 1}, "the records are not followed by 0x78 and zero padding to a multiple of 8 bytes"},
        {"a name holding a zero byte", lightNamed({'a', 0, 'b'}),
         "record 0 has a name holding a zero byte, which the text cannot give back"},
    };
    for (const Case& c : cases) {
        std::string text = "untouched", error;
        EXPECT_FALSE(decompileSceneStream(c.bytes.data(), c.bytes.size(), &text, &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(text, "untouched") << c.what;
    }
}
