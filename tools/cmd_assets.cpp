// selvatrix-tool assets: every embedded asset, kind by kind in stored order.
#include "tools/tool.h"

#include <cstdio>

// Takes no options or operands, then prints one table for each asset kind, with a blank line
// before every table but the first. The rows come from listEmbeddedAssets in the order it returns
// them.
int cmdAssets(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {});
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("assets", args.error);

    for (int k = 0; k < embeddedAssetKindCount; ++k) {
        const EmbeddedAssetKind& kind = embeddedAssetKinds[k];
        std::printf("%s%s\n", k ? "\n" : "", kind.title);
        std::printf("  %4s  %-31s %7s %8s\n", "row", "name", "bytes", "records");
        for (const EmbeddedAsset& asset : listEmbeddedAssets(kind)) {
            // A negative row or record count leaves the dash in place; 0 is a real value and
            // prints as 0.
            char row[16] = "-", records[16] = "-";
            if (asset.row >= 0) std::snprintf(row, sizeof row, "%d", asset.row);
            if (asset.records >= 0) std::snprintf(records, sizeof records, "%d", asset.records);
            std::printf("  %4s  %-31s %7u %8s\n", row, asset.name.c_str(), asset.size, records);
        }
    }
    return 0;
}
