#include "export/templateFile.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;

struct Pen {
    double red, green, blue, widthMm;
    double dashMm;  // 0: solid
};

// The cutting line black, the outline that rolls into the cone in the outer
// rind's orange-red (#FF3300), the folds dashed, the rest grey or blue. The
// cut and outline colours are used by no other line (the SVG's ids go by
// them).
Pen penOf(TemplateInk ink)
{
    switch (ink) {
    case TemplateInk::cut:
        return {0.0, 0.0, 0.0, 0.3, 0.0};
    case TemplateInk::piece:
        return {1.0, 0.2, 0.0, 0.2, 0.0};
    case TemplateInk::fold:
        return {0.3, 0.3, 0.3, 0.2, 2.0};
    case TemplateInk::turn:
        return {0.6, 0.6, 0.6, 0.15, 0.0};
    case TemplateInk::mark:
        return {0.0, 0.3, 0.9, 0.5, 0.0};
    case TemplateInk::scale:
        return {0.1, 0.1, 0.1, 0.4, 0.0};
    case TemplateInk::overlap:
        return {0.0, 0.3, 0.9, 0.15, 1.0};
    }
    return {0.0, 0.0, 0.0, 0.2, 0.0};
}

void drawLine(cairo_t* cr, const TemplateLine& line)
{
    if (line.points.empty())
        return;
    const Pen pen = penOf(line.ink);
    cairo_set_source_rgb(cr, pen.red, pen.green, pen.blue);
    cairo_set_line_width(cr, pen.widthMm);
    // The scale bar ends square, at its length; every other line round.
    cairo_set_line_cap(cr, line.ink == TemplateInk::scale ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    if (pen.dashMm > 0.0)
        cairo_set_dash(cr, &pen.dashMm, 1, 0.0);
    else
        cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_new_path(cr);
    cairo_move_to(cr, line.points[0].x, line.points[0].y);
    for (std::size_t i = 1; i < line.points.size(); ++i)
        cairo_line_to(cr, line.points[i].x, line.points[i].y);
    if (line.closed)
        cairo_close_path(cr);
    cairo_stroke(cr);
}

// The parts of a line that come near a sheet's picture (the rectangle from
// low to high, drawing millimetres), each run of sides that meets it drawn
// as an open line: a long strip over many sheets puts on each only its own
// stretch, so that the file grows with the drawing, not with the sheets
// times the drawing.
void drawLineNear(cairo_t* cr, const TemplateLine& line, const FlatPoint& low, const FlatPoint& high)
{
    std::vector<FlatPoint> corners = line.points;
    if (line.closed && !corners.empty())
        corners.push_back(corners.front());
    auto near = [&](const FlatPoint& a, const FlatPoint& b) {
        return std::max(a.x, b.x) >= low.x && std::min(a.x, b.x) <= high.x && std::max(a.y, b.y) >= low.y &&
               std::min(a.y, b.y) <= high.y;
    };
    TemplateLine run{line.ink, line.piece, false, {}};
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        if (near(corners[i], corners[i + 1])) {
            if (run.points.empty())
                run.points.push_back(corners[i]);
            run.points.push_back(corners[i + 1]);
        } else if (!run.points.empty()) {
            drawLine(cr, run);
            run.points.clear();
        }
    }
    if (corners.size() == 1 && near(corners[0], corners[0]))
        run.points = corners;
    if (!run.points.empty())
        drawLine(cr, run);
}

void drawText(cairo_t* cr, const TemplateText& text)
{
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, text.sizeMm);
    cairo_move_to(cr, text.at.x, text.at.y);
    cairo_show_text(cr, text.text.c_str());
    cairo_new_path(cr);
}

void drawDrawing(cairo_t* cr, const FlatTemplate& drawing)
{
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const TemplateLine& line : drawing.lines)
        drawLine(cr, line);
    for (const TemplateText& text : drawing.texts)
        drawText(cr, text);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool finish(cairo_t* cr, cairo_surface_t* surface, std::string& error)
{
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t written = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : written;
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo could not draw the template: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

// Gives the n-th <path> stroked in `stroke` the id "<prefix>-n", in order;
// false unless there are exactly `count` of them.
bool nameStrokedPaths(std::string& svg, const std::string& stroke, const char* prefix, int count)
{
    const std::string strokeAttribute = "stroke:" + stroke + ";";
    int named = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 5)) {
        const std::size_t end = svg.find('>', at);
        if (end == std::string::npos)
            return false;
        if (svg.substr(at, end - at).find(strokeAttribute) == std::string::npos)
            continue;
        const std::string id = std::string(" id=\"") + prefix + "-" + std::to_string(++named) + "\"";
        svg.insert(at + 5, id);
    }
    return named == count;
}

std::string svgColour(const Pen& pen)
{
    // As cairo writes a stroke colour: percentages of full intensity.
    auto percent = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g%%", v * 100.0);
        return std::string(text);
    };
    return "rgb(" + percent(pen.red) + "," + percent(pen.green) + "," + percent(pen.blue) + ")";
}

}  // namespace

std::vector<unsigned char> encodeTemplateSvg(const FlatTemplate& drawing, std::string& error)
{
    std::vector<unsigned char> bytes;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(appendBytes, &bytes, drawing.widthMm, drawing.heightMm);
    // The surface's size in millimetres: width="...mm", and the viewBox in
    // the same numbers, so one user unit is one millimetre.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_MM);
    cairo_t* cr = cairo_create(surface);
    drawDrawing(cr, drawing);
    if (!finish(cr, surface, error))
        return {};
    std::string svg(bytes.begin(), bytes.end());
    if (!nameStrokedPaths(svg, svgColour(penOf(TemplateInk::cut)), "cut", drawing.pieces) ||
        !nameStrokedPaths(svg, svgColour(penOf(TemplateInk::piece)), "ribbon", drawing.pieces)) {
        error = "cairo's SVG does not hold one cutting line and one outline per piece";
        return {};
    }
    return {svg.begin(), svg.end()};
}

std::vector<unsigned char> encodeTemplatePdf(const FlatTemplate& drawing, const TemplateSheets& sheets,
                                             std::string& error)
{
    if (sheets.pages.size() > maxTemplateSheets) {
        error = "the template would take " + std::to_string(sheets.pages.size()) + " sheets of " +
                sheets.sheet.name + "; at most " + std::to_string(maxTemplateSheets) +
                " are made: give a smaller --height-mm";
        return {};
    }
    std::vector<unsigned char> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendBytes, &bytes, sheets.sheet.widthMm * pointsPerMm, sheets.sheet.heightMm * pointsPerMm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Zorvel Peel template");
    cairo_t* cr = cairo_create(surface);
    for (const TemplatePage& page : sheets.pages) {
        cairo_save(cr);
        cairo_scale(cr, pointsPerMm, pointsPerMm);
        cairo_save(cr);
        cairo_rectangle(cr, sheets.marginMm, sheets.marginMm, sheets.areaWidthMm, sheets.areaHeightMm);
        cairo_clip(cr);
        cairo_translate(cr, sheets.marginMm - page.from.x, sheets.marginMm - page.from.y);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // A line's width beyond the picture's edge still shows on it.
        const FlatPoint low{page.from.x - 1.0, page.from.y - 1.0};
        const FlatPoint high{page.from.x + sheets.areaWidthMm + 1.0, page.from.y + sheets.areaHeightMm + 1.0};
        for (const TemplateLine& line : drawing.lines)
            drawLineNear(cr, line, low, high);
        for (const TemplateText& text : drawing.texts)
            drawText(cr, text);
        cairo_restore(cr);
        for (const TemplateLine& mark : overlapMarks(sheets, page))
            drawLine(cr, mark);
        if (sheets.pages.size() > 1)
            drawText(cr, {{sheets.marginMm, sheets.sheet.heightMm - sheets.marginMm / 3.0}, 3.0,
                          sheetLabel(sheets, page)});
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    if (!finish(cr, surface, error))
        return {};
    return bytes;
}

void releaseTemplateLibraries()
{
    cairo_debug_reset_static_data();
    FcFini();
}
