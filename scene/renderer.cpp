// The per-frame scene renderer: projection, camera, lights, then every object
// with its material list and its triangles on two texture units.
//
// Nothing is reset between objects, frames or scenes, deliberately: an object
// without a material draws with whatever the previous object left, and lights
// a scene enabled stay on in the next one.
#include "app/shell_state.h"
#include "platform/gl_entry.h"
#include "scene/scene_local.h"

#include <GL/gl.h>
#include <GL/glu.h>

static SceneSubmission submission = SubmitCompiledLists;

void setSceneSubmission(SceneSubmission mode)
{
    submission = mode;
}

void setMultiTexCoord(float u, float v)
{
    ext::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, u, v);
    ext::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, u, v);
}

void submitImmediate(const SceneObject& object)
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

void compileGeometryLists()
{
    for (Scene& scene : scenes) {
        for (uint32_t i = 0; i < scene.objectCount && i < uint32_t(SceneObjectSlots); ++i) {
            SceneObject& object = scene.objects[i];
            if (object.geometryList || object.indexCount == 0) continue;
            object.geometryList = glGenLists(1);
            glNewList(object.geometryList, GL_COMPILE);
            submitImmediate(object);
            glEndList();
        }
    }
}

void drawScene(int slot, uint32_t t)
{
    if (slot < 0 || slot >= SceneSlots) return;
    Scene& scene = scenes[slot];
    CameraState& camera = scene.camera;
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.fovy, double(unsigned(screenWidth)) / double(unsigned(screenHeight)), camera.near,
                   camera.far);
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
        if (submission == SubmitImmediate || (!object.geometryList && object.indexCount != 0)) {
            submitImmediate(object);
        } else if (object.geometryList) {
            glCallList(object.geometryList);
        }
    }
    glPopMatrix();
}
