// The message loop: SDL events mapped onto the show's window messages.
#include "platform/platform.h"
#include "platform/linux/platform_local.h"

using namespace platform;

static bool translate(const SDL_Event& event, PlatformMessage* message)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        message->kind = MessageKeyDown;
        message->key = event.key.keysym.sym == SDLK_ESCAPE ? KeyEscape : 0;
        return true;
    case SDL_QUIT:
        message->kind = MessageDestroy;
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            message->kind = MessageDestroy;
            return true;
        }
        break;
    default:
        break;
    }
    message->kind = MessageOther;
    return true;
}

bool platformGetMessage(PlatformMessage* message)
{
    if (mainWindow.quitPosted) return false;
    *message = PlatformMessage{MessageOther, 0};
    SDL_Event event;
    if (!mainWindow.destroyed && mainWindow.window) {
        // A window that is never validated gets a paint whenever nothing else waits.
        if (!SDL_PollEvent(&event)) {
            message->kind = MessagePaint;
            return true;
        }
    } else if (!SDL_WaitEvent(&event)) {
        return true;
    }
    translate(event, message);
    if (message->kind == MessageDestroy && mainWindow.window && !mainWindow.destroyed) {
        // A closed window is gone for the show: hide it and stop painting.
        mainWindow.destroyed = true;
        SDL_HideWindow(mainWindow.window);
    }
    return true;
}

void platformPostQuitMessage()
{
    mainWindow.quitPosted = true;
}
