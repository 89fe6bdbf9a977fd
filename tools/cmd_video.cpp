// selvatrix-tool video -o FILE.mp4 [--size WxH] [--fps N] [--seconds S]
//
// The show as a film: the song rendered offline as the device would play it,
// and for each video frame the frame the show draws at that moment, that is
// at the song clock of the audio block being heard. Encoded by ffmpeg, which
// is started directly (no shell), and the file name goes through its "file:"
// protocol, so no name can become a command, an option or a network address.
#include "app/app.h"
#include "tools/tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Starts ffmpeg reading raw RGB frames on its standard input; returns the pipe.
FILE* startEncoder(const std::string& output, const std::string& wavPath, int width, int height, int fps, pid_t* pid)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return nullptr;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    std::vector<std::string> words = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo",
                                      "-pix_fmt", "rgb24", "-s", size, "-r", rate, "-i", "pipe:0", "-i", "file:" + wavPath,
                                      "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                                      "-c:a", "aac", "-b:a", "192k", "-shortest", "file:" + output};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const int spawned = posix_spawnp(pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        return nullptr;
    }
    return fdopen(pipeEnds[1], "wb");
}

}

int cmdVideo(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--size", "--fps", "--seconds"});
    int width = 1024, height = 768;
    if (args.error.empty() && hasOption(args, "--size") && !parseSize(optionText(args, "--size"), &width, &height))
        args.error = "--size wants WxH, for example 1024x768";
    if (args.error.empty() && (width % 2 || height % 2)) args.error = "--size wants even numbers (the encoder needs them)";
    const long fps = optionInteger(args, "--fps", FilmFps, 1, 240);
    const long seconds = optionInteger(args, "--seconds", 0, 1, 600);
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && output.empty()) args.error = "-o FILE is required (for example show.mp4)";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("video", args.error);

    char scratchPattern[] = "/tmp/selvatrix-video-XXXXXX";
    if (!mkdtemp(scratchPattern)) {
        std::fprintf(stderr, "selvatrix-tool video: no scratch directory: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string scratch = scratchPattern;
    const std::string wavPath = scratch + "/song.wav";

    std::vector<int> clocks;
    if (!renderShowAudio(filmBlocks(), &clocks, wavPath)) {
        std::fprintf(stderr, "selvatrix-tool video: the song cannot be rendered\n");
        std::remove(wavPath.c_str());
        rmdir(scratch.c_str());
        return 1;
    }
    if (!startShowOffscreen(width, height, false)) {
        std::fprintf(stderr, "selvatrix-tool video: no offscreen GL context with the two multitexture extensions\n");
        std::remove(wavPath.c_str());
        rmdir(scratch.c_str());
        return 1;
    }
    pid_t encoder = 0;
    FILE* frames = startEncoder(output, wavPath, width, height, int(fps), &encoder);
    if (!frames) {
        std::fprintf(stderr, "selvatrix-tool video: cannot start ffmpeg\n");
        std::remove(wavPath.c_str());
        rmdir(scratch.c_str());
        return 1;
    }

    std::vector<uint8_t> rgb;
    bool written = true;
    for (long f = 0;; ++f) {
        if (seconds > 0 && double(f) / double(fps) >= double(seconds)) break;
        const long clock = filmFrameClock(clocks, f, int(fps));
        if (clock < 0) break;
        renderShowFrame(uint32_t(clock), &rgb);
        written = std::fwrite(rgb.data(), 1, rgb.size(), frames) == rgb.size();
        if (!written || quitRequested) break;   // the show's last frame is the first past its end
    }
    std::fclose(frames);
    int status = 0;
    waitpid(encoder, &status, 0);
    std::remove(wavPath.c_str());
    rmdir(scratch.c_str());
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "selvatrix-tool video: ffmpeg could not write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
