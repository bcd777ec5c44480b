// DXF R12 text: group codes right-aligned in three columns, values on their own line.
#include "dxf_file.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns a list of four-cornered faces into the complete text of a DXF drawing, built in memory and
// returned as one string. The faces are walked twice: first to collect the distinct layer names
// and the bounding box, which the header and layer table need before any entity is written, then
// to emit one 3DFACE each. All text passes through the writer's group calls, which append a code
// line and a value line, so the order of the calls is the order of the output.
class Writer {
public:
    explicit Writer(const std::string& lineEnd) : lineEnd(lineEnd) {}
    void group(int code, const std::string& value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%3d", code);
        out += text + lineEnd + value + lineEnd;
    }
    void group(int code, int value) { group(code, std::to_string(value)); }
    void number(int code, double value)
    {
        char text[32];
        // Whole zeros without a sign, so the files don't depend on -0.
        std::snprintf(text, sizeof text, "%.6f", value == 0 ? 0.0 : value);
        group(code, text);
    }
    void point(int code, Vec p)
    {
        number(code, p.x);
        // Code 10 thus spreads to 10, 20 and 30 for x, y and z.
        number(code + 10, p.y);
        number(code + 20, p.z);
    }
    std::string out;

private:
    std::string lineEnd;
};

}  // namespace

std::string dxfR12(const std::vector<Face>& faces, const std::string& lineEnd)
{
    std::vector<std::string> layers;
    Vec low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
    for (const Face& f : faces) {
        // Keeps the names in order of first use, which also decides their colours in the layer
        // table.
        if (std::find(layers.begin(), layers.end(), f.layer) == layers.end()) layers.push_back(f.layer);
        for (const Vec& c : f.corners) {
            low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
            high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
        }
    }
    Writer w(lineEnd);
    w.group(0, "SECTION");
    w.group(2, "HEADER");
    w.group(9, "$ACADVER");
    w.group(1, "AC1009");
    w.group(9, "$INSBASE");
    w.point(10, Vec{});
    w.group(9, "$EXTMIN");
    w.point(10, low);
    w.group(9, "$EXTMAX");
    w.point(10, high);
    w.group(0, "ENDSEC");

    w.group(0, "SECTION");
    w.group(2, "TABLES");
    w.group(0, "TABLE");
    w.group(2, "LAYER");
    // One more than the names collected, for layer "0", which is put in front of them below.
    w.group(70, int(layers.size()) + 1);
    std::vector<std::string> all = {"0"};
    all.insert(all.end(), layers.begin(), layers.end());
    for (size_t i = 0; i < all.size(); ++i) {
        w.group(0, "LAYER");
        w.group(2, all[i]);
        w.group(70, 0);
        // Colours run from 1 to 7 and start over: index 0 gets 1, index 6 gets 7, index 7 gets 1
        // again.
        w.group(62, int(i % 7) + 1);
        w.group(6, "CONTINUOUS");
    }
    w.group(0, "ENDTAB");
    w.group(0, "ENDSEC");

    w.group(0, "SECTION");
    w.group(2, "ENTITIES");
    for (const Face& f : faces) {
        w.group(0, "3DFACE");
        w.group(8, f.layer);
        // Corner k shifts all three codes by k, so the third corner (k = 2) is written under 12,
        // 22 and 32.
        for (int k = 0; k < 4; ++k) w.point(10 + k, f.corners[k]);
    }
    w.group(0, "ENDSEC");
    w.group(0, "EOF");
    return w.out;
}
