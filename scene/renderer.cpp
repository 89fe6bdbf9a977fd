// The per-frame scene renderer: projection, camera, lights, then every object
// with its material list and its triangles on two texture units.
//
// Nothing is reset between objects, frames or scenes, deliberately: an object
// without a material draws with whatever the previous object left, and lights
// a scene enabled stay on in the next one.
#include "platform/gl_entry.h"
#include "platform/platform.h"
#include "scene/scene_local.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>

using namespace scene;

static SceneSubmission submission = SubmitBuffers;

void setSceneSubmission(SceneSubmission mode)
{
    submission = mode;
}

void scene::setMultiTexCoord(float u, float v)
{
    ext::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, u, v);
    ext::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, u, v);
}

void scene::submitImmediate(const SceneObject& object)
{
    const uint32_t* index = object.indices.data();
    const float* p = object.positions.data();
    const float* n = object.normals.data();
    const float* uv = object.uvs.data();
    glBegin(GL_TRIANGLES);
    for (uint32_t j = 0; j < object.indexCount; ++j) {
        const uint32_t v = index[j];
        setMultiTexCoord(uv[v * 2], uv[v * 2 + 1]);
        glNormal3f(n[v * 3], n[v * 3 + 1], n[v * 3 + 2]);
        glVertex3f(p[v * 3], p[v * 3 + 1], p[v * 3 + 2]);
    }
    glEnd();
}

namespace {
// Entry points beyond GL 1.1, fetched when the world's geometry is prepared.
struct GeometryCalls {
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture;   // multitexture, checked by the shell
    PFNGLGENBUFFERSARBPROC genBuffers;                     // vertex buffer extension, when present
    PFNGLBINDBUFFERARBPROC bindBuffer;
    PFNGLBUFFERDATAARBPROC bufferData;
    PFNGLBUFFERSUBDATAARBPROC bufferSubData;
    PFNGLDELETEBUFFERSARBPROC deleteBuffers;
};
GeometryCalls geometryCalls;

template <typename T>
T entryPoint(const char* name)
{
    return reinterpret_cast<T>(platformGlProcAddress(name));
}

bool fetchBufferCalls()
{
    if (!platformGlHasExtension("GL_ARB_vertex_buffer_object")) return false;
    geometryCalls.genBuffers = entryPoint<PFNGLGENBUFFERSARBPROC>("glGenBuffersARB");
    geometryCalls.bindBuffer = entryPoint<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    geometryCalls.bufferData = entryPoint<PFNGLBUFFERDATAARBPROC>("glBufferDataARB");
    geometryCalls.bufferSubData = entryPoint<PFNGLBUFFERSUBDATAARBPROC>("glBufferSubDataARB");
    geometryCalls.deleteBuffers = entryPoint<PFNGLDELETEBUFFERSARBPROC>("glDeleteBuffersARB");
    return geometryCalls.genBuffers && geometryCalls.bindBuffer && geometryCalls.bufferData &&
           geometryCalls.bufferSubData && geometryCalls.deleteBuffers;
}

// Client arrays for positions, normals and both units' coordinates (the same
// uvs on both), at client addresses or, with a buffer bound, offsets into it.
void enableArrays(const void* positions, const void* normals, const void* uvs)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        geometryCalls.clientActiveTexture(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    }
}

// Every array off again, unit 0 the client's active one: no client state
// outlives a draw or a compile.
void disableArrays()
{
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        geometryCalls.clientActiveTexture(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Byte offsets of the normals and uvs in an object's vertex buffer.
size_t normalsOffset(const SceneObject& object) { return object.positions.size() * sizeof(float); }
size_t uvsOffset(const SceneObject& object) { return normalsOffset(object) + object.normals.size() * sizeof(float); }

void drawBuffers(const SceneObject& object)
{
    geometryCalls.bindBuffer(GL_ARRAY_BUFFER_ARB, object.vertexBuffer);
    geometryCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, object.indexBuffer);
    enableArrays(nullptr, reinterpret_cast<const void*>(normalsOffset(object)),
                 reinterpret_cast<const void*>(uvsOffset(object)));
    glDrawElements(GL_TRIANGLES, GLsizei(object.indexCount), GL_UNSIGNED_INT, nullptr);
    disableArrays();
    geometryCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    geometryCalls.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
}
}

void scene::compileGeometryLists()
{
    // Part of the multitexture extension the shell has already checked.
    geometryCalls.clientActiveTexture = entryPoint<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    for (Scene& scene : scenes) {
        for (uint32_t i = 0; i < scene.objectCount && i < uint32_t(SceneObjectSlots); ++i) {
            SceneObject& object = scene.objects[i];
            if (object.geometryList || object.indexCount == 0) continue;
            object.geometryList = glGenLists(1);
            glNewList(object.geometryList, GL_COMPILE);
            if (geometryCalls.clientActiveTexture) {
                // The same vertices as the immediate calls, one call instead of four per index.
                enableArrays(object.positions.data(), object.normals.data(), object.uvs.data());
                glDrawElements(GL_TRIANGLES, GLsizei(object.indexCount), GL_UNSIGNED_INT, object.indices.data());
                disableArrays();
            } else {
                submitImmediate(object);
            }
            glEndList();
        }
    }
}

bool scene::uploadGeometryBuffers()
{
    geometryCalls.clientActiveTexture = entryPoint<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    if (!geometryCalls.clientActiveTexture || !fetchBufferCalls()) return false;
    for (Scene& scene : scenes) {
        for (uint32_t i = 0; i < scene.objectCount && i < uint32_t(SceneObjectSlots); ++i) {
            SceneObject& object = scene.objects[i];
            if (object.vertexBuffer || object.indexCount == 0) continue;
            GLuint names[2] = {0, 0};
            geometryCalls.genBuffers(2, names);
            object.vertexBuffer = names[0];
            object.indexBuffer = names[1];
            // Whole arrays, as far as the immediate calls could read them.
            geometryCalls.bindBuffer(GL_ARRAY_BUFFER_ARB, object.vertexBuffer);
            const size_t bytes = uvsOffset(object) + object.uvs.size() * sizeof(float);
            geometryCalls.bufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(bytes), nullptr, GL_STATIC_DRAW_ARB);
            geometryCalls.bufferSubData(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(normalsOffset(object)),
                                        object.positions.data());
            geometryCalls.bufferSubData(GL_ARRAY_BUFFER_ARB, GLintptrARB(normalsOffset(object)),
                                        GLsizeiptrARB(object.normals.size() * sizeof(float)), object.normals.data());
            geometryCalls.bufferSubData(GL_ARRAY_BUFFER_ARB, GLintptrARB(uvsOffset(object)),
                                        GLsizeiptrARB(object.uvs.size() * sizeof(float)), object.uvs.data());
            geometryCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, object.indexBuffer);
            geometryCalls.bufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(object.indexCount * sizeof(uint32_t)),
                                     object.indices.data(), GL_STATIC_DRAW_ARB);
        }
    }
    geometryCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    geometryCalls.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    return true;
}

void scene::prepareGeometry()
{
    if (submission != SubmitBuffers || !uploadGeometryBuffers()) compileGeometryLists();
}

void scene::releaseGeometry(SceneObject& object)
{
    if (object.geometryList) glDeleteLists(object.geometryList, 1);
    object.geometryList = 0;
    if (object.vertexBuffer && geometryCalls.deleteBuffers) {
        const GLuint names[2] = {object.vertexBuffer, object.indexBuffer};
        geometryCalls.deleteBuffers(2, names);
    }
    object.vertexBuffer = object.indexBuffer = 0;
}

void drawScene(int slot, uint32_t t, int width, int height)
{
    if (slot < 0 || slot >= SceneSlots) return;
    Scene& scene = scenes[slot];
    CameraState& camera = scene.camera;
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.fovy, double(unsigned(width)) / double(unsigned(height)), camera.near, camera.far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    evaluateCameraPath(camera, scene.path, t);
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.center[0], camera.center[1], camera.center[2],
              camera.up[0], camera.up[1], camera.up[2]);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (uint32_t i = 0; i < scene.lightCount; ++i) glCallList(scene.lightLists[i]);
    for (uint32_t i = 0; i < scene.objectCount && i < uint32_t(SceneObjectSlots); ++i) {
        const SceneObject& object = scene.objects[i];
        if (object.materialList) glCallList(object.materialList);
        // With the lights' colour material this is the ambient and diffuse colour.
        glColor3f(0.6f, 0.6f, 0.6f);
        if (submission == SubmitBuffers && object.vertexBuffer) {
            drawBuffers(object);
        } else if (submission != SubmitImmediate && object.geometryList) {
            glCallList(object.geometryList);
        } else if (submission == SubmitImmediate || object.indexCount != 0) {
            submitImmediate(object);
        }
    }
    glPopMatrix();
}
