// selvatrix-tool video -o FILE.mp4 [--size WxH] [--fps N] [--seconds S]
//
// The show as a film: the song rendered offline as the device would play it,
// and for each video frame the frame the show draws at that moment, that is
// at the song clock of the audio block being heard. Encoded by ffmpeg, which
// is started directly (no shell), and the file name goes through its "file:"
// protocol, so no name can become a command, an option or a network address.
//
// The film is written under a temporary name and renamed into place; the
// music's scratch file goes on every path. Ctrl-C stops at the next frame and
// keeps a playable film of what was done; a second Ctrl-C ends at once.
#include "app/app.h"
#include "tools/tool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string directories = path && *path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= directories.size();) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        const std::string directory = end > start ? directories.substr(start, end - start) : ".";
        if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts ffmpeg reading raw RGB frames on its standard input, its messages
// into `logPath`; returns the pipe. In a process group of its own, so a
// Ctrl-C at the terminal reaches only the tool, which then ends the film.
FILE* startEncoder(const std::string& output, const std::string& wavPath, const std::string& logPath, int width,
                   int height, int fps, pid_t* pid)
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
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);   // the tool ignores it; ffmpeg gets the usual
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const int spawned = posix_spawnp(pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        return nullptr;
    }
    return fdopen(pipeEnds[1], "wb");
}

bool waitEncoder(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ffmpeg's last message, naming the film by the name the user gave.
std::string encoderMessage(const std::string& logPath, const std::string& temporary, const std::string& output)
{
    std::ifstream log(logPath);
    std::string line, last;
    while (std::getline(log, line))
        if (!line.empty()) last = line;
    for (size_t at; (at = last.find(temporary)) != std::string::npos;) last.replace(at, temporary.size(), output);
    return last.empty() ? "ffmpeg ended without a message" : last;
}

// Video frames the film has: until --seconds, the end of the audio, or the
// first frame whose clock is past the show's end (the show draws it, then ends).
long filmFrames(const std::vector<int>& clocks, long fps, long seconds)
{
    long frames = 0;
    for (long f = 0;; ++f) {
        if (seconds > 0 && double(f) / double(fps) >= double(seconds)) break;
        const long clock = filmFrameClock(clocks, f, int(fps));
        if (clock < 0) break;
        ++frames;
        if (clock > long(ShowEndMs)) break;
    }
    return frames;
}

}  // namespace

int cmdVideo(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--size", "--fps", "--seconds"});
    int width = 1024, height = 768;
    sizeOption(args, &width, &height);
    if (args.error.empty() && (width % 2 || height % 2)) args.error = "--size wants even numbers (the encoder needs them)";
    const long fps = optionInteger(args, "--fps", FilmFps, 1, 240);
    const long seconds = optionInteger(args, "--seconds", 0, 1, 600);
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && output.empty()) args.error = "-o FILE is required (for example show.mp4)";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("video", args.error);
    if (!onPath("ffmpeg")) {
        std::fprintf(stderr, "selvatrix-tool video: ffmpeg is not installed (on Debian: apt-get install ffmpeg)\n");
        return 1;
    }

    OutputFile film;
    std::string reason;
    if (!openOutputFile(output, &film, &reason)) return cannotWrite("video", output, reason);
    std::string wavPath, logPath;
    int wavSlot = -1, logSlot = -1;
    const auto cleanUp = [&] {
        removeScratchFile(wavPath, wavSlot);
        removeScratchFile(logPath, logSlot);
    };
    if (!makeScratchFile(".wav", &wavPath, &wavSlot) || !makeScratchFile(".log", &logPath, &logSlot)) {
        std::fprintf(stderr, "selvatrix-tool video: no scratch file for the music in the temporary directory: %s\n",
                     std::strerror(errno));
        cleanUp();
        closeOutputFile(&film, false, &reason);
        return 1;
    }
    setInterruptStopsGently(true);

    std::vector<int> clocks;
    const char* failure = nullptr;
    if (!renderShowAudio(filmBlocks(), &clocks, wavPath))
        failure = "the song cannot be rendered";
    else if (!toolInterrupted() && !startShowOffscreen(width, height, false))
        failure = offscreenShowFailure();
    pid_t encoder = 0;
    FILE* frames = nullptr;
    if (!failure && !toolInterrupted()) {
        frames = startEncoder(film.temporary, wavPath, logPath, width, height, int(fps), &encoder);
        if (!frames) failure = "cannot start ffmpeg";
    }
    if (failure || !frames) {
        if (failure) std::fprintf(stderr, "selvatrix-tool video: %s\n", failure);
        else std::fprintf(stderr, "selvatrix-tool video: interrupted before the first frame; nothing written\n");
        cleanUp();
        closeOutputFile(&film, false, &reason);
        return failure ? 1 : 130;
    }

    const long total = filmFrames(clocks, fps, seconds);
    Progress progress;
    startProgress(&progress, "video", "frames", total);
    std::vector<uint8_t> rgb;
    bool written = true;
    long done = 0;
    while (done < total && !toolInterrupted()) {
        renderShowFrame(uint32_t(filmFrameClock(clocks, done, int(fps))), &rgb);
        written = std::fwrite(rgb.data(), 1, rgb.size(), frames) == rgb.size();
        if (!written) break;   // the encoder stopped reading: its message says why
        showProgress(&progress, ++done);
    }
    endProgress(&progress);
    if (std::fclose(frames) != 0) written = false;
    const bool encoded = waitEncoder(encoder);
    const bool interrupted = toolInterrupted();
    if (!written || !encoded) {
        // The encoder's own failure, unless the film was cut short on purpose and ffmpeg still finished it.
        if (!(interrupted && encoded)) {
            std::fprintf(stderr, "selvatrix-tool video: the encoder failed: %s\n",
                         encoderMessage(logPath, film.temporary, output).c_str());
            cleanUp();
            closeOutputFile(&film, false, &reason);
            return 1;
        }
    }
    cleanUp();
    if (interrupted && done == 0) {
        closeOutputFile(&film, false, &reason);
        std::fprintf(stderr, "selvatrix-tool video: interrupted before the first frame; nothing written\n");
        return 130;
    }
    if (!closeOutputFile(&film, true, &reason)) return cannotWrite("video", output, reason);
    if (interrupted) {
        std::fprintf(stderr, "selvatrix-tool video: interrupted: %s holds the first %.1f s (%ld of %ld frames)\n",
                     output.c_str(), double(done) / double(fps), done, total);
        return 130;
    }
    return 0;
}
