// contentc: the content compiler's shared pieces. Each kind of content (texture
// scripts, scenes, patches, the song, the credits pages) has one compiler
// here that turns readable sources into the exact stored bytes and the C++
// tables the show links. Problems are reported as "file:line: message"; a
// compile with any error writes nothing.
#pragma once

#include "synth/patch_format.h"
#include "texgen/script_format.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- diagnostics --------------------------------------------------------

struct Diagnostics {
    std::vector<std::string> messages;   // every report, in order
    bool echo = true;                    // also print each one to stderr
    void error(const std::string& file, int line, const std::string& message);
    bool failed() const { return !messages.empty(); }
};

// ---- source text --------------------------------------------------------

struct SourceLine {
    int number;         // 1-based line in the file
    std::string text;   // comment removed, trimmed; never empty
};

enum class CommentRule {
    HashOutsideQuotes,  // records: '#' opens a comment unless quoted
    HashAfterSpace,     // song rows: only at the start or after a space, so C#4 stays a note
};

bool readWholeFile(const std::string& path, std::string* contents);
// Splits text into its non-blank lines. Accepts LF and CR LF endings.
std::vector<SourceLine> splitSourceLines(const std::string& text,
                                         CommentRule rule = CommentRule::HashOutsideQuotes);

// One record line: a name, then fields written key=value. A value may be
// quoted ("two words"); inside quotes \" and \\ escape, and # is literal.
struct Field {
    std::string key;
    std::string value;
    bool quoted = false;
    bool used = false;
};
struct Record {
    int line = 0;
    std::string name;
    std::vector<Field> fields;
};
bool parseRecord(const std::string& file, const SourceLine& line, Record* record, Diagnostics& diag);

// Numbers: decimal, negative decimal or 0x hex; reals in C notation.
bool parseInteger(const std::string& text, int64_t* value);
bool parseReal(const std::string& text, double* value);

// Checked access to a record's fields; every failure names the file and line.
struct RecordReader {
    const std::string& file;
    Record& record;
    Diagnostics& diag;

    bool has(const char* key) const;
    const Field* find(const char* key);   // marks the field used; null when absent
    int64_t integer(const char* key, int64_t min, int64_t max);               // required
    int64_t integerOr(const char* key, int64_t fallback, int64_t min, int64_t max);
    double real(const char* key);                                              // required
    std::string text(const char* key);                                         // required
    void error(const std::string& message) { diag.error(file, record.line, message); }
    // Reports every field nothing asked for: a misspelt key must not pass silently.
    void finish();
};

// ---- output ---------------------------------------------------------------

// Little-endian byte string builder for the stored formats.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    void u8(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void u16(uint32_t v) { u8(v); u8(v >> 8); }
    void u32(uint32_t v) { u16(v); u16(v >> 16); }
    void f32(float v);
    void raw(const void* data, size_t size);
};

// `alignas(4) static const uint8_t name[] = {...};` padded with zeros to a multiple of `padTo`.
std::string cppByteArray(const std::string& name, const std::vector<uint8_t>& bytes, size_t padTo = 4);
// A C string literal for any bytes (escaped octal for anything unusual).
std::string cppStringLiteral(const std::string& text);
// Writes through a temporary file and a rename, so a failed build never leaves a partial table.
bool writeFileAtomically(const std::string& path, const std::string& contents);

// ---- kinds ----------------------------------------------------------------

struct KindJob {
    std::string manifest;                // optional list that orders the sources (a directory's rows)
    std::vector<std::string> sources;
    std::vector<std::string> references = {};   // other manifests the kind checks names against
};
struct ContentKind {
    const char* name;
    const char* help;
    // Fills `cpp` with the generated source; false with diagnostics on error.
    bool (*compile)(const KindJob& job, std::string* cpp, Diagnostics& diag);
};
extern const ContentKind contentKinds[];
extern const int contentKindCount;

// ---- asset directories ----------------------------------------------------

// A directory manifest lists one name a line, in row order (comments allowed).
constexpr int AssetNameMaxBytes = 31;   // the stored name field is 32 bytes, NUL-terminated
struct ManifestRow {
    std::string name;
    int line;
};
// Reports rows past 32, names over 31 bytes or not one printable word, duplicates.
bool readDirectoryManifest(const std::string& file, const std::string& text, std::vector<ManifestRow>* rows,
                           Diagnostics& diag);
// The manifest file read and checked as above.
bool readDirectoryManifestFile(const std::string& path, std::vector<ManifestRow>* rows, Diagnostics& diag);
// A whole directory kind: the rows of `manifest`, each NAME compiled from the
// source NAME.txt among `sources` by `compileSource`, into the table `table`.
// A row without a source and a source the manifest does not name are errors.
using BlobCompiler = bool (*)(const std::string& file, const std::string& text, std::vector<uint8_t>* blob,
                              Diagnostics& diag, const void* context);
bool compileAssetDirectory(const std::string& table, const std::string& manifest,
                           const std::vector<std::string>& sources, BlobCompiler compileSource, const void* context,
                           std::string* cpp, Diagnostics& diag);
// `extern const AssetDirectory TABLE` over one array holding every blob,
// each starting on a 4-byte boundary, back to back in row order.
std::string cppAssetDirectory(const std::string& table, const std::vector<ManifestRow>& rows,
                              const std::vector<std::vector<uint8_t>>& blobs);

// ---- texture scripts ------------------------------------------------------

// The text form (content/textures/README.md): one record a line,
// `OPERATOR target=LAYER field=value ...`, ramps as RRGGBB@POSITION stops;
// the operators, their fields and the values they accept are the rows of
// `format`, the show's own unless a test brings another.
// Fills `script` with the stored bytes only when the source has no error.
bool compileTextureSource(const std::string& file, const std::string& text, std::vector<uint8_t>* script,
                          Diagnostics& diag, const TextureScriptFormat& format = textureScriptFormat);
// The text form of a stored script. Bytes after the last record are not part
// of it (`used` tells where it ended). False with a message for bytes that are
// not a whole script within the limits the compiler checks.
bool decompileTextureScript(const uint8_t* bytes, size_t size, std::string* text, std::string* error,
                            size_t* used = nullptr, const TextureScriptFormat& format = textureScriptFormat);
// The "textures" kind: manifest plus NAME.txt sources to `textureDirectory`.
bool compileTextureDirectory(const KindJob& job, std::string* cpp, Diagnostics& diag);

// ---- scene streams ----------------------------------------------------------

struct SceneFormat;   // scene/scene_format.h; the engine's table is `sceneFormat`

// The text form (content/scenes/README.md): one record a line,
// `RECORD object=INDEX field=value ...`, records and fields as `format` names
// them. Every limit the loader enforces, and the compiler's own checks of
// checkSceneRecord, is reported at its line; `textures` are the names a scene
// may use. Without `format`, here and below, the engine's `sceneFormat`.
bool compileSceneSource(const std::string& file, const std::string& text, const std::vector<std::string>& textures,
                        std::vector<uint8_t>* stream, Diagnostics& diag);
bool compileSceneSource(const std::string& file, const std::string& text, const std::vector<std::string>& textures,
                        std::vector<uint8_t>* stream, Diagnostics& diag, const SceneFormat& format);
// The text form of a stored stream (with its 0x78 tail and zero padding to 8):
// compiling it gives the same bytes. False with a message for bytes it
// cannot give back.
bool decompileSceneStream(const uint8_t* bytes, size_t size, std::string* text, std::string* error);
bool decompileSceneStream(const uint8_t* bytes, size_t size, std::string* text, std::string* error,
                          const SceneFormat& format);
// The "scenes" kind: manifest plus NAME.txt sources to `sceneDirectory`; the
// first --reference is the texture directory's manifest.
bool compileSceneDirectory(const KindJob& job, std::string* cpp, Diagnostics& diag);

// ---- patches ----------------------------------------------------------------

// The text form (content/patches/README.md): a `patch` line, then `oscN` and
// `envN` lines whose keys are the rows of `format` (synth/patch_format.h).
bool compilePatches(const KindJob& job, std::string* cpp, Diagnostics& diag);
// One patch source into its byte string and the instrument it belongs to.
bool compilePatchText(const std::string& file, const std::string& text, std::vector<uint8_t>* bytes,
                      int* instrument, Diagnostics& diag, const PatchFormat& format = patchFormat);
// A patch byte string back into source text; bytes after the patch's own
// fields are not read. False with `error` for a cut-short string or a value
// the compiler would refuse (a route to an envelope that does not exist).
bool decompilePatch(const uint8_t* bytes, size_t size, int instrument, std::string* text, std::string* error,
                    const PatchFormat& format = patchFormat);

// ---- the song ---------------------------------------------------------------

// The text layout of content/song/README.md: a `song` line, `instrument` and
// `sample` lines, `order` lines and `pattern N` blocks of 64 rows in tracker
// form, split over the files in any way.
struct SongSourceFile {
    std::string path;
    std::string text;
};
// The sources to the song block; `block` is filled only when there is no error.
bool compileSongSources(const std::vector<SongSourceFile>& files, std::vector<uint8_t>* block, Diagnostics& diag);
// A song block back to one source text that compiles to the same module in
// the compiler's own cell coding. False with `error` for a block the player
// could not play or the text cannot hold.
bool decompileSong(const uint8_t* bytes, size_t size, std::string* text, std::string* error);
// The "song" kind: content/song/*.txt to `songBlock` and `songBlockSize`.
bool compileSongKind(const KindJob& job, std::string* cpp, Diagnostics& diag);
