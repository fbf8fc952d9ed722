/*
 * Turns an RGB picture into the cells or bytes a display takes, one function for each form of
 * output. The symbol and sixel paths share canvas_of, which sets up a libchafa canvas and draws on
 * it; one then reads the canvas cell by cell, the other prints it whole. The kitty path sends the
 * raw pixels as base64 in pieces, and the PNG path passes one frame through libavcodec. No state
 * is kept from call to call.
 */
#include "pictures/encode.h"

#include <algorithm>

#include <chafa.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace pictures {

namespace {

// A canvas of cols x rows cells with the picture drawn on it.
ChafaCanvas* canvas_of(const Rgb& picture, int cols, int rows, ChafaPixelMode mode, int cell_w, int cell_h) {
    ChafaSymbolMap* map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, mode);
    chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
    chafa_canvas_config_set_symbol_map(config, map);
    chafa_canvas_config_set_work_factor(config, 0.5f);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    // The canvas holds what it needs by now, so the local references to the configuration and the
    // map are given up. The canvas itself passes to the caller, who must unref it.
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);
    // Given as RGBA, four bytes a pixel: the form libchafa reads fastest and without fault.
    std::vector<uint8_t> rgba(static_cast<size_t>(picture.width) * picture.height * 4);
    // Source bytes 6 to 8 become target bytes 8 to 11. The target is sized from width and height,
    // so `pixels` must hold no more than they say; a last incomplete pixel is skipped.
    for (size_t i = 0, j = 0; i + 3 <= picture.pixels.size(); i += 3, j += 4) {
        rgba[j] = picture.pixels[i];
        rgba[j + 1] = picture.pixels[i + 1];
        rgba[j + 2] = picture.pixels[i + 2];
        rgba[j + 3] = 0xFF;
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width, picture.height,
                                 picture.width * 4);
    return canvas;
}

}  // namespace

std::vector<SymbolCell> encode_symbols(const Rgb& picture, int cols, int rows) {
    std::vector<SymbolCell> out;
    if (cols <= 0 || rows <= 0 || picture.width <= 0 || picture.height <= 0) return out;
    ChafaCanvas* canvas = canvas_of(picture, cols, rows, CHAFA_PIXEL_MODE_SYMBOLS, 8, 16);
    out.reserve(static_cast<size_t>(cols) * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            SymbolCell c;
            c.ch = chafa_canvas_get_char_at(canvas, x, y);
            gint fg = 0, bg = 0;
            chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
            // A negative colour is libchafa's mark for transparent and becomes black here; the
            // mask keeps the 24 bits of 0xRRGGBB.
            c.fg = fg < 0 ? 0 : static_cast<uint32_t>(fg) & 0xFFFFFFu;
            c.bg = bg < 0 ? 0 : static_cast<uint32_t>(bg) & 0xFFFFFFu;
            // A blank shows its background only: its foreground is given the same colour.
            if (c.ch == U' ') c.fg = c.bg;
            if (c.ch == U'\x2588') {  // a full block is its foreground alone
                c.ch = U' ';
                c.bg = c.fg;
            }
            out.push_back(c);
        }
    }
    chafa_canvas_unref(canvas);
    return out;
}

std::string base64(const uint8_t* data, size_t size) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    s.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes form one 24-bit number, missing ones counting as zero. The single byte 0x4D
        // gives 0x4D0000, whose first two digits are 19 and 16, so the result is "TQ==".
        const uint32_t v = (static_cast<uint32_t>(data[i]) << 16) | (i + 1 < size ? data[i + 1] << 8 : 0) |
                           (i + 2 < size ? data[i + 2] : 0);
        s += digits[(v >> 18) & 63];
        s += digits[(v >> 12) & 63];
        s += i + 1 < size ? digits[(v >> 6) & 63] : '=';
        s += i + 2 < size ? digits[v & 63] : '=';
    }
    return s;
}

std::string encode_kitty(const Rgb& picture, int cols, int rows, uint32_t id) {
    const std::string data = base64(picture.pixels.data(), picture.pixels.size());
    std::string out;
    constexpr size_t chunk = 4096;
    // A piece is a multiple of 4 long, so no base64 group is split. 10000 characters go out as
    // 4096, 4096 and 1808, marked m=1, m=1 and m=0. The at == 0 test lets empty data still send
    // one piece.
    for (size_t at = 0; at < data.size() || at == 0; at += chunk) {
        const bool more = at + chunk < data.size();
        out += "\x1b_G";
        if (at == 0) {
            // Only the first piece carries the picture's description: transmit and show, 24-bit
            // RGB, no replies from the terminal, cursor left in place. The later ones need just
            // the m key.
            out += "a=T,f=24,q=2,C=1,s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height) +
                   ",c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",i=" + std::to_string(id) + ",";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, std::min(chunk, data.size() - std::min(at, data.size())));
        out += "\x1b\\";
        if (data.empty()) break;
    }
    return out;
}

std::string encode_sixel(const Rgb& picture, int cols, int rows, int cell_w, int cell_h) {
    if (cols <= 0 || rows <= 0 || picture.width <= 0 || picture.height <= 0) return {};
    ChafaCanvas* canvas = canvas_of(picture, cols, rows, CHAFA_PIXEL_MODE_SIXELS, cell_w, cell_h);
    // The fallback description knows sixel output whatever terminal the program runs in. `info` is
    // a reference of our own and is released below; `db` is libchafa's shared one and is not.
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(db);
    GString* s = chafa_canvas_print(canvas, info);
    std::string out(s->str, s->len);
    g_string_free(s, TRUE);
    chafa_term_info_unref(info);
    chafa_canvas_unref(canvas);
    return out;
}

std::string encode_png(const Rgb& picture) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr || picture.width <= 0 || picture.height <= 0) return {};
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = picture.width;
    c->height = picture.height;
    c->pix_fmt = AV_PIX_FMT_RGB24;
    c->time_base = AVRational{1, 25};
    std::string out;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_RGB24;
        f->width = picture.width;
        f->height = picture.height;
        // The frame borrows the picture's packed rows instead of copying them, so the pointer is
        // taken back before the frame is freed.
        f->data[0] = const_cast<uint8_t*>(picture.pixels.data());
        f->linesize[0] = picture.width * 3;
        AVPacket* p = av_packet_alloc();
        // If either call fails, `out` stays empty, which is how the caller learns that there is no
        // PNG.
        if (avcodec_send_frame(c, f) == 0 && avcodec_receive_packet(c, p) == 0)
            out.assign(reinterpret_cast<const char*>(p->data), static_cast<size_t>(p->size));
        av_packet_free(&p);
        f->data[0] = nullptr;
        av_frame_free(&f);
    }
    avcodec_free_context(&c);
    return out;
}

}  // namespace pictures
