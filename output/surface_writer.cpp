#include "output/surface_writer.h"

#include <charconv>
#include <ostream>

#include "driver/number_text.h"

namespace spanrel {

namespace {

/// Builds one LDraw line in place: the type and colour, then coordinates.
class LineText {
public:
    LineText(int line_type, int colour) {
        append_int(line_type);
        *end_++ = ' ';
        append_int(colour);
    }

    void add(const Point3& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }

    /// Ends the line in CR LF and hands it to `file`.
    void write_to(std::ostream& file) {
        *end_++ = '\r';
        *end_++ = '\n';
        file.write(text_, end_ - text_);
    }

private:
    void add(double value) {
        *end_++ = ' ';
        end_ = append_general(end_, value, k_file_digits);
    }

    void append_int(int value) {
        end_ = std::to_chars(end_, end_ + 8, value).ptr;
    }

    // Type, colour and twelve coordinates, each with its separator, and CR LF.
    char text_[2 * 8 + 12 * (k_general_text_max + 1) + 2];
    char* end_ = text_;
};

void write_text_line(std::ostream& file, const std::string& text) {
    file << text << "\r\n";
}

} // namespace

void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console) {
    console << "\nWriting output file\n";

    write_text_line(file, "0 Surface " + names.surface_file + " created upon " + names.line_file1 +
                              " and " + names.line_file2);
    write_text_line(file, "0 Name: " + names.surface_file);
    write_text_line(file, "0 Author: Ebrin's Spanrel");
    write_text_line(file, "0");

    int triangles_written = 0;
    int quads_written = 0;
    int cond_lines_written = 0;

    for (int i = 0; i < work.facet_count; ++i) {
        const Facet& facet = work.facets[static_cast<std::size_t>(i)];
        const FacetKind kind = work.kinds[static_cast<std::size_t>(i)];
        if (kind != FacetKind::triangle && kind != FacetKind::quad) {
            continue; // absorbed into a quad, or suppressed
        }
        LineText line(static_cast<int>(kind), k_facet_colour);
        line.add(facet.a);
        line.add(facet.b);
        line.add(facet.c);
        if (kind == FacetKind::quad) {
            line.add(facet.d);
            ++quads_written;
        } else {
            ++triangles_written;
        }
        line.write_to(file);
    }

    // The flag alone decides: a conditional line is written whatever became
    // of its facet slot.
    for (int i = 0; i < work.facet_count; ++i) {
        if (work.cond_flags[static_cast<std::size_t>(i)] == 0) {
            continue;
        }
        const CondLine& cond = work.cond_lines[static_cast<std::size_t>(i)];
        LineText line(5, k_edge_colour);
        line.add(cond.p1);
        line.add(cond.p2);
        line.add(cond.c1);
        line.add(cond.c2);
        line.write_to(file);
        ++cond_lines_written;
    }

    console << triangles_written << " Triangle(s) written\n";
    console << quads_written << " Quad(s) written\n";
    console << cond_lines_written << " Conditional Line(s) written\n";

    write_text_line(file, "0");
}

} // namespace spanrel
