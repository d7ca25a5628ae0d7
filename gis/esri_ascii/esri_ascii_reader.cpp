#include "gis/esri_ascii/esri_ascii_reader.hpp"

#include "gis/esri_ascii/esri_ascii_header.hpp"

#include "common/mapped_file.hpp"
#include "common/memory_budget.hpp"
#include "common/number_text.hpp"
#include "common/plain_decimal.hpp"
#include "common/progress.hpp"
#include "common/quoted_text.hpp"
#include "common/recycler.hpp"
#include "common/worker_pool.hpp"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrune {
namespace {

constexpr std::size_t kChunkBytes = 8u << 20;  // of text a piece parsed at once
constexpr std::size_t kHeaderBytes = 64u << 10;
constexpr std::size_t kLongestValue = 1024;
constexpr double kCellsReadToTheEnd = 1 << 20;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A failure at a byte offset of the file, turned into a line number later.
struct ValueFailure {
    std::size_t offset = 0;
    std::string reason;
};

// ---- values ----

// Parses the values of one piece of text into `out`, at most `room` of them.
class ValueParser {
public:
    ValueParser(double nodata, std::size_t fileOffset) : nodata_(nodata), fileOffset_(fileOffset) {}

    // Returns the number of values read; a failure stops the reading.
    std::size_t parse(std::string_view text, float* out, std::size_t room, std::optional<ValueFailure>& failure) {
        const char* begin = text.data();
        const char* p = begin;
        const char* end = p + text.size();
        std::size_t count = 0;
        for (;;) {
            while (p != end && isSpace(*p)) ++p;
            if (p == end) return count;
            const char* token = p;
            double value;
            p = readNumber(p, end, value);
            if (!p) {
                const char* tokenEnd = token;
                while (tokenEnd != end && !isSpace(*tokenEnd)) ++tokenEnd;
                failure = ValueFailure{
                    fileOffset_ + (token - begin),
                    "the value " + quotedText(std::string_view(token, tokenEnd - token)) + " is not a number"};
                return count;
            }
            if (count == room) {
                failure = ValueFailure{fileOffset_ + (token - begin), "more values than ncols x nrows"};
                return count;
            }
            if (value == nodata_) {
                out[count++] = kGridNoData;
            } else if (std::fabs(value) > FLT_MAX) {
                failure = ValueFailure{fileOffset_ + (token - begin),
                                       "the value " + formatDouble(value) + " is outside the 32-bit float range"};
                return count;
            } else {
                out[count++] = static_cast<float>(value);
            }
        }
    }

private:
    // The number rules of every other reading: an optional sign, digits or a
    // fraction, an optional exponent; the token must end in white space.
    static const char* readNumber(const char* p, const char* end, double& value) {
        const char* start = p;
        if (*p == '+')
            start = ++p;
        else if (*p == '-')
            ++p;
        if (const char* after = readPlainDecimal(p, end, value); after && (after == end || isSpace(*after))) {
            if (start != p) value = -value;
            return after;
        }
        if (p == end || !(isDigit(*p) || *p == '.')) return nullptr;
        auto result = fast_float::from_chars(start, end, value);
        if (result.ec != std::errc() || !std::isfinite(value)) return nullptr;
        if (result.ptr != end && !isSpace(*result.ptr)) return nullptr;
        return result.ptr;
    }

    double nodata_;
    std::size_t fileOffset_;
};

// The line of `text` that holds `offset`, counted from 1.
std::uint64_t lineAtOffset(std::string_view text, std::size_t offset) {
    std::uint64_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n' ? i == 0 || text[i - 1] != '\r' : text[i] == '\r') ++line;
    return line;
}

// Where a piece of text may be cut: just past the last white space (the
// value before it is complete), or 0 when there is none.
std::size_t lastSpaceEnd(std::string_view text) {
    std::size_t i = text.size();
    while (i > 0 && !isSpace(text[i - 1])) --i;
    return i;
}

class ValueReader {
public:
    ValueReader(MappedFile& file, const EsriAsciiHeader& header, std::size_t cells, const CellSink& sink)
        : file_(file), header_(header), cells_(cells), sink_(sink) {}

    // Reads every value, handing them to the sink in order; returns the
    // first failure in file order. The file is mapped and cut into pieces at
    // white space; pieces are parsed on the worker pool, several at once,
    // while this thread hands the values of the oldest to the sink (which
    // encodes and writes them) and drops its text from memory: no copy of
    // the text is made, and only the pieces in flight are resident.
    std::optional<ValueFailure> readAll() {
        std::optional<ValueFailure> tooLong;  // a value with no white space near a piece's end
        const std::vector<std::size_t> ends = cutPieces(tooLong);
        const std::size_t dataStart = std::min<std::size_t>(header_.dataOffset, file_.text().size());
        auto startOf = [&](std::size_t piece) { return piece ? ends[piece - 1] : dataStart; };
        ProgressCounter progress(file_.text().size() - dataStart);
        std::optional<ValueFailure> failure;
        PipelineControl control;
        control.ahead = 2 * WorkerPool::instance().size();
        control.stopStarting = [&failure] { return failure.has_value(); };
        orderedPipeline(
            ends.size(), control, [&](std::size_t i) { return parse(startOf(i), ends[i]); },
            [&](std::size_t i, ParsedPiece&& piece) {
                if (!failure) failure = hand(piece, startOf(i), ends[i]);
                file_.releaseBefore(ends[i]);
                progress.add(ends[i] - startOf(i));
                values_.give(std::move(piece.values));
            });
        return failure ? failure : tooLong;
    }

    std::size_t valuesRead() const { return filled_; }

private:
    struct ParsedPiece {
        LargeArray<float> values;
        std::size_t count = 0;
        std::optional<ValueFailure> failure;
    };

    // Where the pieces end: just past the last white space before each
    // kChunkBytes of text. No number is that long: a file without white
    // space (a binary file, a broken copy) is told at once, not read to its
    // end, after the pieces before it.
    std::vector<std::size_t> cutPieces(std::optional<ValueFailure>& tooLong) const {
        const std::string_view all = file_.text();
        std::vector<std::size_t> ends;
        for (std::size_t offset = std::min<std::size_t>(header_.dataOffset, all.size()); offset < all.size();) {
            const std::string_view text = all.substr(offset, kChunkBytes);
            const std::size_t usable = offset + text.size() == all.size() ? text.size() : lastSpaceEnd(text);
            if (text.size() - usable > kLongestValue) {
                tooLong = ValueFailure{offset + usable,
                                       "a value is longer than " + std::to_string(kLongestValue) + " characters"};
                break;
            }
            ends.push_back(offset += usable);
        }
        return ends;
    }

    // Parses the piece [from, to) of the text into a buffer of its own.
    ParsedPiece parse(std::size_t from, std::size_t to) {
        const std::string_view text = file_.text().substr(from, to - from);
        ParsedPiece piece;
        piece.values = values_.take();
        // Every value takes a character and a separator.
        piece.values.resize(text.size() / 2 + 1);
        piece.count =
            ValueParser(header_.nodata, from).parse(text, piece.values.data(), piece.values.size(), piece.failure);
        return piece;
    }

    // Hands the values of the piece [from, to) on; its failure, or the
    // first value past ncols x nrows, ends the reading.
    std::optional<ValueFailure> hand(ParsedPiece& piece, std::size_t from, std::size_t to) {
        if (piece.count > cells_ - filled_) {
            // Only the first value past the end needs its place.
            std::optional<ValueFailure> excess;
            ValueParser(header_.nodata, from)
                .parse(file_.text().substr(from, to - from), piece.values.data(), cells_ - filled_, excess);
            return excess;
        }
        if (piece.count) sink_(piece.values.data(), piece.count);
        filled_ += piece.count;
        return piece.failure;
    }

    MappedFile& file_;
    const EsriAsciiHeader& header_;
    std::size_t cells_;
    const CellSink& sink_;
    std::size_t filled_ = 0;
    Recycler<LargeArray<float>> values_;  // of pieces handed on, for later ones
};

}  // namespace

EsriAsciiFile::EsriAsciiFile(const std::string& path) : path_(path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw std::runtime_error(path + ": cannot open the file: " + std::strerror(errno));
    std::string start(kHeaderBytes, '\0');
    start.resize(std::fread(start.data(), 1, kHeaderBytes, file.get()));
    try {
        header_ = parseEsriAsciiHeader(start);
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error(path + ": " + failure.what());
    }
    const RasterGeometry& raster = header_.geometry;
    if (std::string problem = extentProblem(raster); !problem.empty()) throw std::runtime_error(path + ": " + problem);
    // Every value takes a character and a separator (the last one none): a
    // large raster's header is checked against the file before anything is
    // read. A small one is read, to say which values are missing.
    const double cells = static_cast<double>(raster.ncols) * static_cast<double>(raster.nrows);
    std::error_code sizeError;
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path, sizeError));
    if (!sizeError && cells > kCellsReadToTheEnd && fileBytes - static_cast<double>(header_.dataOffset) < 2 * cells - 1)
        throw std::runtime_error(path + ": ncols x nrows = " + formatDouble(cells) + " values need at least " +
                                 formatDouble(2 * cells - 1) + " bytes, the file holds " +
                                 formatDouble(fileBytes - static_cast<double>(header_.dataOffset)) +
                                 " after its header");
}

const RasterGeometry& EsriAsciiFile::geometry() const { return header_.geometry; }

void EsriAsciiFile::readCells(const CellSink& sink) const {
    std::unique_ptr<MappedFile> mapped;
    try {
        mapped = std::make_unique<MappedFile>(path_);
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error(path_ + ": " + failure.what());
    }
    const RasterGeometry& raster = header_.geometry;
    const auto cells = static_cast<std::size_t>(raster.ncols * raster.nrows);
    ValueReader reader(*mapped, header_, cells, sink);
    if (auto failure = reader.readAll())
        throw std::runtime_error(path_ + " line " + std::to_string(lineAtOffset(mapped->text(), failure->offset)) +
                                 ": " + failure->reason);
    if (reader.valuesRead() < cells)
        throw std::runtime_error(path_ + ": too few values: " + std::to_string(reader.valuesRead()) + " of " +
                                 std::to_string(cells) + " (ncols x nrows)");
}

FloatRaster readEsriAscii(const std::string& path, std::uint64_t memoryBytes) {
    const EsriAsciiFile file(path);
    FloatRaster raster;
    static_cast<RasterGeometry&>(raster) = file.geometry();
    const double cells = static_cast<double>(raster.ncols) * static_cast<double>(raster.nrows);
    if (cells * sizeof(float) > static_cast<double>(memoryBudget(memoryBytes)))
        throw std::runtime_error(path + ": a raster of " + std::to_string(raster.ncols) + " x " +
                                 std::to_string(raster.nrows) + " cells is too large");
    raster.cells.resize(static_cast<std::size_t>(raster.ncols * raster.nrows));
    std::size_t filled = 0;
    file.readCells([&](const float* values, std::size_t count) {
        std::copy_n(values, count, raster.cells.data() + filled);
        filled += count;
    });
    return raster;
}

}  // namespace kestrune
