// The scene loader: executes a record list into one slot. Meshes are
// generated and shaped in memory; lights and materials become GL display
// lists; texture scripts become GL textures.
#include "scene/scene_local.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"

#include <GL/glu.h>

#include <cstring>

using namespace scene;

SceneLoadTimes scene::loadTimes;

namespace {
// getTexture with its time counted as texture generation.
uint32_t* timedTexture(const AssetEntry& script, double* spent)
{
    const double start = platformSeconds();
    uint32_t* image = getTexture(script);
    const double seconds = platformSeconds() - start;
    loadTimes.textures += seconds;
    *spent += seconds;
    return image;
}

double textureSecondsInRecord;

const char* const mirroredTextureNames[] = {"orv.ptx", "tolmek.ptx", "pelun.ptx", "park.ptx", "ascens.ptx", "live.ptx"};

void placePrimitive(SceneObject& object, const ScenePlacement& p)
{
    scaleMesh(object, p.sx, p.sy, p.sz);
    rotateMesh(object, p.rx, p.ry, p.rz);
    translateMesh(object, p.tx, p.ty, p.tz);
    computeNormals(object);
}

void deform(SceneObject& object, const DeformRecord& r, const AssetDirectory& textures)
{
    const AssetEntry* script = findAsset(textures, r.texture);
    if (!script) return;
    const uint32_t* image = timedTexture(*script, &textureSecondsInRecord);
    if (!image) return;   // a script the generator refuses has no heights
    std::vector<float> heights(HeightFieldSize);
    buildHeightField(image, heights.data());
    switch (r.mode) {
    case DeformDisplace: displaceByHeight(object, heights.data(), r.x); break;
    case DeformTwist: twistByHeight(object, heights.data(), r.x, r.y, r.z, r.divisor); break;
    case DeformScale: scaleByHeight(object, heights.data(), r.x, r.y, r.z); break;
    default: break;
    }
    computeNormals(object);
}

void compileLight(Scene& scene, const LightRecord& r)
{
    const GLuint list = glGenLists(1);
    const GLenum light = GL_LIGHT0 + scene.lightCount;
    scene.lightLists[scene.lightCount] = list;
    const GLfloat ambient[4] = {r.ambient * r.r, r.ambient * r.g, r.ambient * r.b, 1.0f};
    const GLfloat diffuse[4] = {r.diffuse * r.r, r.diffuse * r.g, r.diffuse * r.b, 1.0f};
    const GLfloat specular[4] = {r.specular * r.r, r.specular * r.g, r.specular * r.b, 1.0f};
    const GLfloat position[4] = {r.x, r.y, r.z, 1.0f};   // positional, placed in world space by the camera
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glNewList(list, GL_COMPILE);
    glEnable(GL_LIGHTING);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glLightfv(light, GL_POSITION, position);
    glEnable(light);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMateriali(GL_FRONT, GL_SHININESS, 128);
    glEndList();
    ++scene.lightCount;
}

void sphereMapping(bool on)
{
    if (on) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

void compileMaterial(SceneObject& object, const MaterialRecord& r, const AssetDirectory& textures)
{
    if (r.baseMapping != MappingNone)
        object.texture0 = uploadTexture(textures, r.baseTexture, isMirroredTextureName(r.baseTexture));
    if (r.addMapping != MappingNone) object.texture1 = uploadTexture(textures, r.addTexture, false);
    object.materialList = glGenLists(1);
    glNewList(object.materialList, GL_COMPILE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    if (r.baseMapping != MappingNone) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, object.texture0);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_COMBINE_ARB));   // combine: modulate
        // The repeat factors live in unit 0's texture matrix only; a 0 flattens that coordinate.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(GLfloat(r.repeatS), GLfloat(r.repeatT), GLfloat(r.repeatR));
        glMatrixMode(GL_MODELVIEW);
        sphereMapping(r.baseMapping == MappingSphere);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    if (r.addMapping != MappingNone) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, object.texture1);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_COMBINE_ARB));
        glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GLfloat(GL_ADD));   // unit 1 adds onto unit 0
        sphereMapping(r.addMapping == MappingSphere);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glEndList();
}
}

bool scene::isMirroredTextureName(const char* name)
{
    for (const char* mirrored : mirroredTextureNames)
        if (std::strcmp(name, mirrored) == 0) return true;
    return false;
}

void scene::mirrorRows(uint32_t* image)
{
    for (int y = 0; y < TextureSize; ++y) {
        uint32_t* row = image + y * TextureSize;
        for (int x = 0; x < TextureSize / 2; ++x) {
            const uint32_t t = row[x];
            row[x] = row[TextureSize - 1 - x];
            row[TextureSize - 1 - x] = t;
        }
    }
}

// While the world loads, each GL texture made so far, by the cached image it
// came from and that image's orientation then: Materials naming the same
// image in the same orientation would upload the same texels, so they share
// one texture instead. Scoped to one load, as cached images may be released
// and their memory reused afterwards.
namespace {
struct Upload {
    const uint32_t* image;
    bool mirrored;
    GLuint texture;
};
bool sharingUploads;
std::vector<Upload> uploads;
std::vector<const uint32_t*> mirroredImages;   // cached images now held mirrored
}

static bool flipOrientation(const uint32_t* image)
{
    for (size_t i = 0; i < mirroredImages.size(); ++i) {
        if (mirroredImages[i] == image) {
            mirroredImages.erase(mirroredImages.begin() + long(i));
            return false;
        }
    }
    mirroredImages.push_back(image);
    return true;
}

static bool isHeldMirrored(const uint32_t* image)
{
    for (const uint32_t* held : mirroredImages)
        if (held == image) return true;
    return false;
}

void scene::shareUploads(bool share)
{
    sharingUploads = share;
    uploads.clear();
    mirroredImages.clear();
}

uint32_t scene::uploadTexture(const AssetDirectory& textures, const char* name, bool mirror)
{
    const AssetEntry* script = findAsset(textures, name);
    if (!script) return 0;
    uint32_t* image = timedTexture(*script, &textureSecondsInRecord);
    if (!image) return 0;   // a script the generator refuses makes no texture
    if (mirror) {
        mirrorRows(image);   // deliberately in the cache: a second mirrored use flips it back
        flipOrientation(image);
    }
    const bool mirrored = isHeldMirrored(image);
    if (sharingUploads)
        for (const Upload& upload : uploads)
            if (upload.image == image && upload.mirrored == mirrored) return upload.texture;

    std::vector<uint8_t> rgb(size_t(TexturePixels) * 3);
    for (int i = 0; i < TexturePixels; ++i) {
        rgb[i * 3 + 0] = uint8_t(image[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(image[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(image[i]);
    }
    glEnable(GL_TEXTURE_2D);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, TextureSize, TextureSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (sharingUploads) uploads.push_back({image, mirrored, texture});
    return texture;
}

void scene::clearScene(Scene& scene)
{
    for (SceneObject& object : scene.objects) object = SceneObject{};
    scene.objectCount = 0;
    scene.lightCount = 0;
    for (uint32_t& list : scene.lightLists) list = 0;
    scene.camera = CameraState{{0, 0, 0}, {0, 1, 0}, {0, 0, 30}, 1.0f, 500.0f, 45.0f};
}

namespace {
// One function per row of the format table, at the row's place.
void loadSphere(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    SceneObject& object = scene.objects[r.objectIndex];
    object.indexCount = generateSphere(object, r.sphere.rings, r.sphere.segments);
    placePrimitive(object, r.sphere.placement);
    ++scene.objectCount;
}

void loadBox(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    SceneObject& object = scene.objects[r.objectIndex];
    object.indexCount = generateBox(object, r.box.countU, r.box.countV);
    placePrimitive(object, r.box.placement);
    ++scene.objectCount;
}

void loadCylinder(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    SceneObject& object = scene.objects[r.objectIndex];
    object.indexCount = generateCylinder(object, r.cylinder.segments, r.cylinder.rows);
    placePrimitive(object, r.cylinder.placement);
    ++scene.objectCount;
}

void loadLight(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    compileLight(scene, r.light);
}

void loadDeform(Scene& scene, const SceneRecord& r, const AssetDirectory& textures)
{
    deform(scene.objects[r.objectIndex], r.deform, textures);
}

void loadTransform(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    SceneObject& object = scene.objects[r.objectIndex];
    const TransformRecord& t = r.transform;
    // Normals are left as they were: a moved or turned object keeps the
    // lighting of its first form, which the scenes are lit for.
    if (t.mode == TransformTranslate) translateMesh(object, t.x, t.y, t.z);
    else if (t.mode == TransformRotate) rotateMesh(object, t.x, t.y, t.z);
    else if (t.mode == TransformScale) scaleMesh(object, t.x, t.y, t.z);
}

void loadMaterial(Scene& scene, const SceneRecord& r, const AssetDirectory& textures)
{
    compileMaterial(scene.objects[r.objectIndex], r.material, textures);
}

void loadFlipFaces(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    flipFaces(scene.objects[r.objectIndex]);
}

void loadCopy(Scene& scene, const SceneRecord& r, const AssetDirectory&)
{
    const SceneObject& source = scene.objects[r.copy.source];
    SceneObject& object = scene.objects[r.objectIndex];
    if (&source != &object) {
        object.indices = source.indices;
        object.positions = source.positions;
        object.normals = source.normals;
        object.uvs = source.uvs;
    }
    object.vertexCount = source.vertexCount;
    object.indexCount = source.indexCount;
    // The list as the source has it now: a copy made before the source's
    // Material gets none. Its textures stay the source's.
    object.materialList = source.materialList;
    ++scene.objectCount;
}

struct RecordLoader {
    uint8_t type;
    void (*load)(Scene& scene, const SceneRecord& record, const AssetDirectory& textures);
    bool gl;   // makes GL lists or textures: left out by applyMeshRecord, timed as uploads
};

constexpr RecordLoader recordLoaders[] = {
    {RecordSphere, loadSphere, false},     {RecordBox, loadBox, false},
    {RecordCylinder, loadCylinder, false}, {RecordLight, loadLight, true},
    {RecordDeform, loadDeform, false},     {RecordTransform, loadTransform, false},
    {RecordMaterial, loadMaterial, true},  {RecordFlipFaces, loadFlipFaces, false},
    {RecordCopyObject, loadCopy, false},
};

constexpr bool everyRowLoads()
{
    if (std::size(recordLoaders) != std::size(sceneRecordFormats)) return false;
    for (size_t i = 0; i < std::size(recordLoaders); ++i)
        if (recordLoaders[i].type != sceneRecordFormats[i].type || !recordLoaders[i].load) return false;
    return true;
}
static_assert(everyRowLoads(), "recordLoaders holds one function per row of sceneRecordFormats, in its order");

// The loader of the record's row; null for a type the format does not know.
const RecordLoader* loaderOf(const SceneRecord& r)
{
    const SceneRecordFormat* row = findSceneRow(sceneFormat, r.type);
    return row ? &recordLoaders[row - sceneRecordFormats] : nullptr;
}
}

void scene::applyMeshRecord(Scene& scene, const SceneRecord& r, const AssetDirectory& textures)
{
    const RecordLoader* loader = loaderOf(r);
    if (loader && !loader->gl) loader->load(scene, r, textures);
}

bool scene::loadScene(Scene& scene, const std::vector<SceneRecord>& records, const AssetDirectory& textures)
{
    clearScene(scene);
    if (!sceneRecordsWithinLimits(records, textures)) return false;
    for (const SceneRecord& r : records) {
        const RecordLoader* loader = loaderOf(r);
        if (!loader) continue;   // a type the format does not know changes nothing
        textureSecondsInRecord = 0;
        const double start = platformSeconds();
        loader->load(scene, r, textures);
        const double seconds = platformSeconds() - start - textureSecondsInRecord;
        (loader->gl ? loadTimes.uploads : loadTimes.meshes) += seconds;
    }
    return true;
}
