// The status line (frame rate, maps in use, the matrix label) and the help page
// on its dark box, printed with the bitmap font at the end of every frame.
#include "scene/overlay.h"

#include "core/input.h"
#include "core/settings.h"
#include "scene/frame_state.h"
#include "scene/scene.h"
#include "textures/bitmap_font.h"

#include <GL/gl.h>

// drawOverlay recognises the credit line by its index 1, so a line inserted above it would take
// over its tint. Rows 14, 20 and 23 are left out to separate the groups, and a row below 31 would
// need a lower helpBoxExtensionBottom.
const HelpLine helpLines[] = {
    {3, 15, 0, "Program: Lumivane", "Program: Lumivane"},
    {4, 8, 0, "Lumivane developers - sphere maps computed on the fly",
     "Lumivane developers - sphere mapy pocitane za behu"},
    {5, 2, 0, "Controls:", "Pouzivane klavesy:"},
    {6, 2, 1, "space - next object", "medzernik - dalsi objekt"},
    {7, 2, 1, "backspace - previous object", "backspace - predchadzajuci objekt"},
    {8, 2, 1, "B - toggle between mapping with 1 or 6 textures", "B - prepina medzi mapovanim z 1 alebo 6 textur"},
    {9, 2, 1, "T - show spheremap", "T - zobrazy spheremap-u"},
    {10, 2, 1, "G - show sides of cube", "G - zobrazy steny kocky"},
    {11, 2, 1, "1 - set OBJECT_LINEAR mapping", "1 - nastavuje OBJECT_LINEAR mapovanie"},
    {12, 2, 1, "2 - set EYE_LINEAR mapping", "2 - nastavuje EYE_LINEAR mapovanie"},
    {13, 2, 1, "3 - set SPHERE_MAP mapping", "3 - nastavuje SPHERE_MAP mapovanie"},
    {15, 2, 1, "P - on/off wire frame", "P - zapne/vypne zobrazovanie ciar"},
    {16, 2, 1, "R - reset camera", "R - reset kamery"},
    {17, 2, 1, "insert, delete - move right and left", "insert, delete - posuv vpravo a vlavo"},
    {18, 2, 1, "home, end - move up and down", "home, end - posuv hore a dole"},
    {19, 2, 1, "F1 - toggle between fullscreen and window", "F1 - prepina medzi fullscreen a oknom"},
    {21, 2, 1, "AD, WS, EX - rotate objecst in axis x, y, z", "AD, WS, EX - rotuje objekt podla smerov x, y, z"},
    {22, 2, 1, "A and simultaneously D - stop rotation x, similarly also for y,z axis",
     "A a zaroven D - stop rotacia x, podobne aj pre osi y,z"},
    {24, 2, 1, "U - compute spheremap and save to raw - you can may wait some seconds",
     "U - vypocita spheremap-u a ulozi do raw - moze trvat niekolko sekund"},
    {25, 2, 1, "I - compute 6 spheremaps and save to raw - 6-times more then U",
     "I - vypocita 6 spheremap a ulozi do raw - trva 6-krat dlhsie ako U"},
    {26, 2, 1, "H - help", "H - help"},
    {27, 2, 1, "V - live spheremap following the camera, again V - back",
     "V - ziva spheremap-a podla kamery, znova V - spat"},
    {28, 2, 1, "K - inspector: click the object to see its reflected ray",
     "K - inspektor: klik na objekt ukaze jeho odrazeny luc"},
    {29, 2, 1, "N - spheremap, exact mirror, difference in turn", "N - spheremap-a, presne zrkadlo, rozdiel postupne"},
    {30, 2, 1, "C - cube map, again C - back", "C - cube map-a, znova C - spat"},
    {31, 2, 1, "Y - spheremap, cube map and exact mirror side by side",
     "Y - spheremap-a, cube map-a a presne zrkadlo vedla seba"},
};
const int helpLineCount = int(sizeof(helpLines) / sizeof(helpLines[0]));

const char* calculationLabel(bool english) { return english ? "calculation through matrixs" : "vypocet cez matice"; }

namespace {

// Row 31's glyphs start at y = 88.
constexpr float helpBoxExtensionBottom = 84;

// The dark box behind the help page, in the font's 800 x 600 text space.
void drawHelpBox()
{
    // This runs between font->begin and font->end, so the texturing and blending changed here must
    // be put back before the next print. Texturing is off so that the quads take the plain colour.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Black at alpha 0.6 keeps 40 percent of the picture behind: a channel of 200 becomes 80.
    glColor4f(0, 0, 0, 0.6f);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glVertex2f(0, 150);
    glVertex2f(800, 150);
    glVertex2f(800, 555);
    glVertex2f(0, 555);
    // The rows below 27 on the same box, extended down to them.
    glVertex2f(0, helpBoxExtensionBottom);
    // The second quad meets the first at y = 150 without overlapping it; an overlap would be
    // blended twice and show as a darker band.
    glVertex2f(800, helpBoxExtensionBottom);
    glVertex2f(800, 150);
    glVertex2f(0, 150);
    glEnd();
    // Without this the help text would be drawn in the box's translucent black.
    glColor4f(1, 1, 1, 1);
    // Back to the font's own blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

// Also measures the frame: framesPerSecond for the next frame's motion and the
// displayed rate. Leaves the colour white and opaque for the next frame.
void Scene::drawOverlay()
{
    glColor4f(1, 1, 1, 1);
    font->begin();

    // The time is read before the mark restarts the interval, so it spans from the previous
    // overlay to this one: 0.02 s gives 50 frames per second.
    framesPerSecond = float(1.0 / frameTimer.elapsed());
    frameTimer.mark();
    // The averager gets the frame's duration back as the reciprocal of the rate. Only the
    // displayed number is averaged; framesPerSecond keeps the raw value of this one frame.
    fpsAverager.update(1.0f / framesPerSecond, 0.2f);
    formatFrameRate(fpsAverager.rate, fpsText, int(sizeof(fpsText)));

    font->print(0, 0, fpsText, 0);
    // The live mode uses neither the one nor the six maps, so it replaces their count. Both texts
    // end at the same column: 68 plus four characters and 71 plus one are both 72.
    if (frameState.liveMap)
        font->print(68, 0, "live", 0);
    else
        font->print(71, 0, frameState.useSixMaps ? "6" : "1", 0);
    // The live mode passes false for byMatrices whatever M says, so the label would be untrue
    // there.
    if (keys['M'] && !frameState.liveMap) font->print(0, 3, calculationLabel(englishText), 0);
    if (noticeSeconds > 0) {
        font->print(0, 1, notice.c_str(), 0);
        // The notice is timed in seconds, not frames: at 50 frames per second each frame takes off
        // 0.02, so a notice of 3 seconds stays for about 150 frames. It is printed before the
        // subtraction, and the test above ends it once the remainder reaches zero or less.
        noticeSeconds -= 1 / framesPerSecond;
    }

    if (keys['H']) {
        // The box goes first because it is blended over what is already drawn; after the text it
        // would darken the text too.
        drawHelpBox();
        for (int i = 0; i < helpLineCount; ++i) {
            const HelpLine& line = helpLines[i];
            bool credit = i == 1;
            if (credit) glColor3f(0.9f, 0.9f, 1.0f);
            font->print(line.column, line.row, englishText ? line.english : line.slovak, line.glyphSet);
            // The colour stays set between prints, so white has to return or the lines after the
            // credit would be tinted as well.
            if (credit) glColor3f(1, 1, 1);
        }
    }

    font->end();
}
