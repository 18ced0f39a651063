#pragma once

// FFmpeg's functions, found in its libraries when they are first needed instead of linked: the
// libraries Debian builds FFmpeg with bring some 130 more with them, and loading those before
// main took longer than the rest of a launch. loadFfmpegAhead() loads them on a thread of its
// own while the program starts; the first call that needs them waits for that. Code that calls
// FFmpeg includes FfmpegLibraries.h, which calls them through this table under their own names.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

// Every FFmpeg function the program calls. A call of one not listed here does not link.
#define VELLISCA_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_compare) \
    X(av_channel_layout_copy) \
    X(av_channel_layout_default) \
    X(av_channel_layout_uninit) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_find_best_stream) \
    X(av_find_input_format) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_make_writable) \
    X(av_frame_unref) \
    X(av_get_exact_bits_per_sample) \
    X(av_log_format_line2) \
    X(av_log_get_level) \
    X(av_log_set_callback) \
    X(av_log_set_level) \
    X(av_match_list) \
    X(av_max_alloc) \
    X(av_opt_set_sample_fmt) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_get_side_data) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_rescale) \
    X(av_rescale_q) \
    X(av_rescale_rnd) \
    X(av_strdup) \
    X(avcodec_alloc_context3) \
    X(avcodec_descriptor_get) \
    X(avcodec_find_decoder) \
    X(avcodec_find_encoder) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_context) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_open_input) \
    X(avformat_seek_file) \
    X(avio_feof) \
    X(avio_seek) \
    X(swr_alloc_set_opts2) \
    X(swr_convert) \
    X(swr_free) \
    X(swr_get_out_samples) \
    X(swr_init) \
    X(swr_inject_silence) \
    X(swr_set_matrix)

namespace ffmpeg {

struct Functions {
#define VELLISCA_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    VELLISCA_FFMPEG_FUNCTIONS(VELLISCA_FFMPEG_MEMBER)
#undef VELLISCA_FFMPEG_MEMBER
};

// The table, the libraries loaded and set up (our log, the allocation cap) by the first call;
// a program whose FFmpeg libraries are missing ends here with the loader's message, as it would
// have ended before main had they been linked. Any thread.
const Functions& functions();

}  // namespace ffmpeg

// Starts loading FFmpeg's libraries on a thread of its own (once).
void loadFfmpegAhead();
