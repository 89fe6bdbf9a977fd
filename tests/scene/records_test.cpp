// The stream reader: record sizes, the car park's opening bytes, truncated
// streams, and the limits that leave a slot empty (the same the compiler reports).
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// One record's bytes, without the stream's head.
std::vector<uint8_t> recordBytes(const StreamBuilder& b)
{
    return b.out.bytes;
}
}

TEST(SceneStream, EachRecordTypeHasItsByteSize)
{
    // The expected size covers the record alone. The two bytes of the stream's head are added when
    // the stream is put together below.
    struct Case {
        const char* what;
        StreamBuilder record;
        size_t size;
    };
    std::vector<Case> cases;
    // The build step is a generic parameter, so each row can pass its own lambda; it writes into
    // the case's builder before the case is copied into the list.
    auto add = [&](const char* what, size_t size, auto build) {
        Case c{what, {}, size};
        build(c.record);
        cases.push_back(c);
    };
    // 47 bytes: 3 for type and object index, two u32 counts and nine placement floats. The box has
    // a third u32 and so takes 51.
    add("sphere", 47, [](StreamBuilder& b) { b.sphere(0, 4, 4); });
    add("box", 51, [](StreamBuilder& b) { b.box(0, 1, 1); });
    add("cylinder", 47, [](StreamBuilder& b) { b.cylinder(0, 5, 5); });
    // 3 bytes of head, nine floats and the byte that tells whether a name follows: 3 + 36 + 1 =
    // 40.
    add("light without name", 40, [](StreamBuilder& b) { b.light(0, 0, 0, 1, 1, 1, 0, 1, 0); });
    // A name is stored as a length byte and its characters without a terminator, so "lamp" adds 1
    // + 4.
    add("light with name", 40 + 1 + 4, [](StreamBuilder& b) {
        b.head(RecordLight, 0);
        for (int i = 0; i < 9; ++i) b.out.f32(1);
        b.out.u8(2);   // any non-zero value announces the name
        b.name("lamp");
    });
    add("deform", 28 + 9, [](StreamBuilder& b) { b.deform(0, 1, 1, 0, 0, 0, "vel.ptx.x"); });
    // Written by hand field by field: head 3, four floats 16, a u32, a float and a u32 of 4 each
    // and the name's length byte make 32, before the 3 characters.
    add("deform with extra", 32 + 3, [](StreamBuilder& b) {
        b.head(RecordDeform, 0);
        for (int i = 0; i < 4; ++i) b.out.f32(1);
        b.out.u32(7);
        b.out.f32(9);
        b.out.u32(2);
        b.name("abc");
    });
    add("transform", 19, [](StreamBuilder& b) { b.transform(0, 0, 1, 2, 3); });
    // A unit whose mode is 0 stores no name at all, not even a length byte, so 15 is the size of
    // the fixed part.
    add("material, no textures", 15, [](StreamBuilder& b) { b.material(0, 0, "", 0, ""); });
    add("material, unit 0", 15 + 1 + 10, [](StreamBuilder& b) { b.material(0, 1, "column.ptx", 0, ""); });
    // The 8 is "vel.ptx" with its length byte and the 9 is "gris.ptx" with its own.
    add("material, both units", 15 + 8 + 9, [](StreamBuilder& b) { b.material(0, 2, "gris.ptx", 1, "vel.ptx"); });
    add("flip", 3, [](StreamBuilder& b) { b.flip(0); });
    add("copy", 7, [](StreamBuilder& b) { b.copy(1, 0); });
    // An unknown type is read as a bare head of 3 bytes, and the reader carries on right behind
    // it. It still yields a record, as the count of 2 below requires.
    add("unknown type", 3, [](StreamBuilder& b) { b.head(3, 0); });
    add("type 255", 3, [](StreamBuilder& b) { b.head(255, 9); });

    for (const Case& c : cases) {
        // Checks the builder first; if it wrote a wrong size, the reader checks that follow would
        // say nothing about the format.
        ASSERT_EQ(recordBytes(c.record).size(), c.size) << c.what;
        // The record, then a flip of object 77 that must land on its own bytes.
        std::vector<uint8_t> stream = {0x80, 2};
        const std::vector<uint8_t> body = recordBytes(c.record);
        stream.insert(stream.end(), body.begin(), body.end());
        // Three bytes, with the object index stored low byte first: 77, 0.
        stream.insert(stream.end(), {RecordFlipFaces, 77, 0});
        std::vector<SceneRecord> records;
        EXPECT_TRUE(readSceneRecords(stream.data(), uint32_t(stream.size()), &records)) << c.what;
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(records[1].type, RecordFlipFaces) << c.what;
        EXPECT_EQ(records[1].objectIndex, 77) << c.what;
        // One byte short anywhere in the last record fails the whole parse.
        EXPECT_FALSE(readSceneRecords(stream.data(), uint32_t(stream.size() - 1), &records)) << c.what;
        // Here the cut falls in the record under test: the head's 2 bytes and all but the last
        // byte of the record. For a bare head that splits the object index.
        EXPECT_FALSE(readSceneRecords(stream.data(), uint32_t(2 + c.size - 1), &records)) << c.what;
    }
}

TEST(SceneStream, TheCarParksOpeningAndRoomDecode)
{
    // As stored, with the record count patched to 7.
    const std::vector<uint8_t> stream = fromHex("80 07" + carParkOpening + carParkRoom + "78");
    // The 0x78 at the end lies behind the seventh record. The count in the head decides where
    // reading stops, so the surplus byte does not become a record.
    const std::vector<SceneRecord> r = parse(stream);
    // Four records from the opening and three from the room. This has to be an ASSERT, because the
    // lines below index up to r[6].
    ASSERT_EQ(r.size(), 7u);
    expectCarParkColumnAndLight(r);
    EXPECT_EQ(r[2].type, RecordCopyObject);
    EXPECT_EQ(r[2].objectIndex, 1);
    EXPECT_EQ(r[2].copy.source, 0u);
    EXPECT_EQ(r[3].type, RecordTransform);
    // The stored bytes 00 00 20 42 are the little-endian float 0x42200000, which is 40.
    EXPECT_EQ(r[3].transform.x, 40.0f);
    EXPECT_EQ(r[3].transform.mode, 0u);
    EXPECT_EQ(r[4].type, RecordMaterial);
    EXPECT_STREQ(r[4].material.baseTexture, "column.ptx");
    // Unit 1 is off in this record, so no name is stored for it and the buffer must still read as
    // an empty string.
    EXPECT_EQ(r[4].material.addTexture[0], 0);
    EXPECT_EQ(r[4].material.repeatT, 6);
    EXPECT_EQ(r[5].objectIndex, 9);
    EXPECT_STREQ(r[5].material.baseTexture, "pared.ptx");
    EXPECT_EQ(r[5].material.repeatS, 10);
    EXPECT_EQ(r[5].material.repeatR, 4);
    EXPECT_EQ(r[6].type, RecordFlipFaces);
    EXPECT_EQ(r[6].objectIndex, 9);
}

TEST(SceneStream, HeadAloneAndNamesAreZeroTerminated)
{
    std::vector<SceneRecord> records;
    // A head with a record count of 0 is a complete stream. Anything shorter than these two bytes
    // fails.
    const uint8_t empty[] = {0x80, 0};
    EXPECT_TRUE(readSceneRecords(empty, 2, &records));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(readSceneRecords(empty, 1, &records));
    EXPECT_FALSE(readSceneRecords(empty, 0, &records));

    // A 255-byte name fills the buffer but for its terminator.
    StreamBuilder b;
    // 255 is the longest name a one-byte length can express.
    const std::string longName(255, 'n');
    b.deform(0, 0, 0, 0, 0, 0, longName.c_str());
    const std::vector<SceneRecord> r = parse(b.bytes());
    ASSERT_EQ(r.size(), 1u);
    // strlen finds the end only if the reader put a zero after the last character, since the
    // stream has none.
    EXPECT_EQ(std::strlen(r[0].deform.texture), 255u);
}

TEST(SceneLimits, LoaderAndCompilerRefuseTheSameStreams)
{
    const AssetDirectory textures = testDirectory({"vel.ptx", "gris.ptx"});
    const std::vector<std::string> textureNames = {"vel.ptx", "gris.ptx"};
    // The verdicts are ordered by strictness: the compiler takes only what the loader takes, and
    // turns down some streams that the loader accepts.
    enum Verdict {
        // Loaded and compiled alike.
        Accepted,
        Refused,           // by the loader, and by the compiler at the record's line
        CompilerRefuses,   // harmless at load, so loaded; a mistake in a source, so not compiled
    };
    struct Case {
        const char* what;
        Verdict verdict;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*build)(StreamBuilder&);
    };
    // The sizes bracket the limits. A box has 6 x (u + 1) x (v + 1) vertices: 1 x 4165 gives 49992
    // and passes, 1 x 4166 gives 50004 and fails. A sphere has 6 x rings x segments indices: 100 x
    // 250 gives 150000 and passes, 100 x 251 gives 150600 and fails. The huge counts check the
    // arithmetic: 0xFFFFFFFF rings plus one wraps to 0 in 32 bits, and the sphere would look
    // empty.
    const Case cases[] = {
        {"a plain scene", Accepted, [](StreamBuilder& b) { b.box(0, 6, 6); b.material(0, 1, "gris.ptx", 2, "vel.ptx"); }},
        {"object index 127", Accepted, [](StreamBuilder& b) { b.box(127, 1, 1); }},
        {"object index 128", Refused, [](StreamBuilder& b) { b.box(128, 1, 1); }},
        {"a flip of object 200", Refused, [](StreamBuilder& b) { b.flip(200); }},
        {"a light of object 128", Refused, [](StreamBuilder& b) { b.head(RecordLight, 128); for (int i = 0; i < 9; ++i) b.out.f32(0); b.out.u8(0); }},
        {"copy from 128", Refused, [](StreamBuilder& b) { b.copy(1, 128); }},
        {"eight lights", Accepted, [](StreamBuilder& b) { for (int i = 0; i < 8; ++i) b.light(0, 0, 0, 1, 1, 1, 0, 1, 0); }},
        {"nine lights", Refused, [](StreamBuilder& b) { for (int i = 0; i < 9; ++i) b.light(0, 0, 0, 1, 1, 1, 0, 1, 0); }},
        {"box 60 x 60 (22326 vertices, 129600 indices)", Accepted, [](StreamBuilder& b) { b.box(0, 60, 60); }},
        {"box 90 x 90 (49686 vertices, 291600 indices)", Refused, [](StreamBuilder& b) { b.box(0, 90, 90); }},
        {"box 65 x 65 (152100 indices)", Refused, [](StreamBuilder& b) { b.box(0, 65, 65); }},
        {"box 1 x 4165 (49992 vertices)", Accepted, [](StreamBuilder& b) { b.box(0, 1, 4165); }},
        {"box 1 x 4166 (50004 vertices)", Refused, [](StreamBuilder& b) { b.box(0, 1, 4166); }},
        {"sphere 100 x 250 (150000 indices)", Accepted, [](StreamBuilder& b) { b.sphere(0, 100, 250); }},
        {"sphere 100 x 251", Refused, [](StreamBuilder& b) { b.sphere(0, 100, 251); }},
        {"sphere with 0 segments", Accepted, [](StreamBuilder& b) { b.sphere(0, 4, 0); }},
        {"sphere with 0 rings", Refused, [](StreamBuilder& b) { b.sphere(0, 0, 4); }},
        {"box with a zero count", Refused, [](StreamBuilder& b) { b.box(0, 0, 4); }},
        {"cylinder with 0 rows", Refused, [](StreamBuilder& b) { b.cylinder(0, 6, 0); }},
        {"cylinder of 4 billion segments", Refused, [](StreamBuilder& b) { b.cylinder(0, 0xFFFFFFFFu, 1); }},
        {"cylinder of 4 billion rows", Refused, [](StreamBuilder& b) { b.cylinder(0, 3, 0xFFFFFFFFu); }},
        {"u32 overflow of a sphere's count", Refused, [](StreamBuilder& b) { b.sphere(0, 0xFFFFFFFFu, 0x10000u); }},
        {"deform on a created object", Accepted, [](StreamBuilder& b) { b.box(3, 2, 2); b.deform(3, 1, 1, 0, 0, 0, "vel.ptx"); }},
        {"deform on a copy", Accepted, [](StreamBuilder& b) { b.box(3, 2, 2); b.copy(4, 3); b.deform(4, 1, 1, 0, 0, 0, "vel.ptx"); }},
        {"deform before its object", Refused, [](StreamBuilder& b) { b.deform(3, 1, 1, 0, 0, 0, "vel.ptx"); b.box(3, 2, 2); }},
        {"deform with an unknown texture", Refused, [](StreamBuilder& b) { b.box(0, 2, 2); b.deform(0, 1, 1, 0, 0, 0, "nope.ptx"); }},
        {"material with an unknown unit 1 texture", Refused, [](StreamBuilder& b) { b.material(0, 1, "vel.ptx", 1, "nope.ptx"); }},
        {"material naming nothing", Accepted, [](StreamBuilder& b) { b.material(0, 0, "", 0, ""); }},
        {"material before its object", Accepted, [](StreamBuilder& b) { b.material(5, 1, "vel.ptx", 0, ""); b.box(5, 1, 1); }},
        {"transform before its object", CompilerRefuses, [](StreamBuilder& b) { b.transform(2, 0, 1, 0, 0); }},
        {"flip before its object", CompilerRefuses, [](StreamBuilder& b) { b.flip(2); b.box(2, 1, 1); }},
        {"copy of an object not made", CompilerRefuses, [](StreamBuilder& b) { b.copy(1, 9); }},
        {"displace by 0", CompilerRefuses, [](StreamBuilder& b) { b.box(0, 2, 2); b.deform(0, 1, 0, 0, 0, 0, "vel.ptx"); }},
        {"twist by 0", CompilerRefuses, [](StreamBuilder& b) { b.box(0, 2, 2); b.deform(0, 2, 1, 1, 1, 0, "vel.ptx"); }},
        {"scale by 0", Accepted, [](StreamBuilder& b) { b.box(0, 2, 2); b.deform(0, 3, 0, 0, 0, 0, "vel.ptx"); }},
    };
    for (const Case& c : cases) {
        StreamBuilder b;
        c.build(b);
        std::vector<uint8_t> stream = b.bytes();
        // Every stream in the table is well formed and parses; the limits are a separate check on
        // the parsed records. CompilerRefuses therefore counts as within the limits here.
        EXPECT_EQ(sceneRecordsWithinLimits(parse(stream), textures), c.verdict != Refused) << c.what;
        // The same bytes as the compiler sees them: through their text.
        stream.resize((stream.size() + 7) / 8 * 8, 0);
        std::string text, error;
        ASSERT_TRUE(decompileSceneStream(stream.data(), stream.size(), &text, &error)) << c.what << ": " << error;
        Diagnostics diag;
        // Messages are not echoed but still collected, and the count below reads them.
        diag.echo = false;
        std::vector<uint8_t> compiled;
        EXPECT_EQ(compileSceneSource("case", text, textureNames, &compiled, diag), c.verdict == Accepted)
            << c.what << ":\n" << text;
        if (c.verdict != Accepted) {
            // Exactly one message per refused source: a bad record must not set off follow-up
            // errors for the records after it.
            EXPECT_EQ(diag.messages.size(), 1u) << c.what << ":\n" << text;
        }
    }
}

TEST(SceneLimits, RefusedStreamLeavesTheSlotEmptyWithTheDefaultCamera)
{
    const AssetDirectory textures = testDirectory({});
    StreamBuilder b;
    // A good record ahead of the bad one. If the records were applied as they came, this box would
    // be left behind in the slot.
    b.box(0, 2, 2);
    // Index 130 is past 127, the highest object index accepted, and that condemns the whole
    // stream.
    b.box(130, 2, 2);
    Scene scene{};
    scene.objectCount = 5;   // whatever was there goes
    EXPECT_FALSE(loadScene(scene, parse(b.bytes()), textures));
    EXPECT_EQ(scene.objectCount, 0u);
    EXPECT_EQ(scene.lightCount, 0u);
    // The valid box must leave no mesh behind, not just be missing from the count.
    EXPECT_EQ(scene.objects[0].vertexCount, 0u);
    // A refused stream still resets the camera, so the empty slot holds a complete set of view
    // values and not those of the previous scene.
    EXPECT_EQ(scene.camera.eye[2], 30.0f);
    EXPECT_EQ(scene.camera.up[1], 1.0f);
    EXPECT_EQ(scene.camera.near, 1.0f);
    EXPECT_EQ(scene.camera.far, 500.0f);
    EXPECT_EQ(scene.camera.fovy, 45.0f);
}

TEST(SceneRecords, MeshRecordsCountCreationsAndCopyWholeMeshes)
{
    const AssetDirectory textures = testDirectory({"vel.ptx"});
    StreamBuilder b;
    // Split 2 x 1 and scaled by (1, 6, 1), so each face has 3 x 2 = 6 vertices.
    b.box(0, 2, 1, 1, 6, 1);
    b.copy(1, 0);
    b.transform(1, 0, 40, 0, 0);
    b.transform(1, 7, 99, 99, 99);   // an unknown mode changes nothing
    b.sphere(2, 4, 6);
    b.sphere(2, 3, 5);               // created twice: counted twice
    b.head(9, 0);                    // ignored type
    b.deform(0, 9, 1, 1, 1, 1, "vel.ptx");   // unknown mode: only the normals are recomputed
    Scene scene{};
    // applyMeshRecord adds to the scene's object count and never starts it over, so the scene has
    // to be cleared first.
    clearScene(scene);
    // Applies the records one by one without loadScene, so neither the limit check nor the display
    // lists are involved and no GL context is needed.
    for (const SceneRecord& r : parse(b.bytes())) applyMeshRecord(scene, r, textures);
    // One box, one copy and two spheres. The count follows creations, not distinct objects, so it
    // is one more than the slots in use.
    EXPECT_EQ(scene.objectCount, 4u);
    const SceneObject& box = scene.objects[0];
    const SceneObject& copy = scene.objects[1];
    ASSERT_EQ(copy.vertexCount, box.vertexCount);
    ASSERT_EQ(copy.indexCount, box.indexCount);
    EXPECT_EQ(copy.indices, box.indices);
    // The box's normals were recomputed after the copy was taken, but from positions that had not
    // moved, so the two sets still agree.
    EXPECT_EQ(copy.normals, box.normals);
    EXPECT_EQ(copy.uvs, box.uvs);
    EXPECT_EQ(copy.uvs.size(), size_t(box.vertexCount) * 2);
    for (uint32_t v = 0; v < box.vertexCount; ++v) {
        // Only the copy moves, which shows that it owns its positions. The comparison can be exact
        // because the box's x values are -3, 0 and 3.
        EXPECT_EQ(copy.positions[v * 3], box.positions[v * 3] + 40.0f);
        EXPECT_EQ(copy.positions[v * 3 + 1], box.positions[v * 3 + 1]);
    }
    EXPECT_EQ(box.positions[6 * 3 + 1], 18.0f);   // face 1 starts at corner (3, 3, 3), scaled by (1, 6, 1)
    // The second sphere replaces the first in the same slot: 3 rings and 5 segments give 4 x 5 =
    // 20 vertices, where the first had 5 x 6 = 30.
    EXPECT_EQ(scene.objects[2].vertexCount, 4u * 5);
    EXPECT_EQ(scene.objects[3].vertexCount, 0u);      // the surplus trailing slot is empty
}
