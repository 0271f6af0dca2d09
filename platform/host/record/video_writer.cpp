// Video of every frame at the VGA's own rate: H.264 in MP4 or VP9 in WebM,
// through FFmpeg's libraries, in 4:2:0 so that every player takes it.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <string.h>

#include <vector>

#include "picture.h"
#include "record_writer.h"

namespace {

// The encoders' settings: near-lossless text for a few kilobytes a frame, and
// well faster than the VGA's rate on one core.
struct encoder_settings {
	AVCodecID codec;
	const char *muxer;
	const char *options[5][2];
};

const encoder_settings h264 = {
	AV_CODEC_ID_H264, "mp4", {{"preset", "veryfast"}, {"crf", "16"}, {nullptr, nullptr}}};
const encoder_settings vp9 = {AV_CODEC_ID_VP9,
			      "webm",
			      {{"deadline", "realtime"},
			       {"cpu-used", "8"},
			       {"crf", "20"},
			       {"row-mt", "1"},
			       {nullptr, nullptr}}};

std::string av_reason(int code)
{
	char text[AV_ERROR_MAX_STRING_SIZE];
	av_strerror(code, text, sizeof text);
	return text;
}

class video_writer : public record_writer {
public:
	~video_writer() override
	{
		if (format) {
			if (format->pb)
				avio_closep(&format->pb);
			avformat_free_context(format);
		}
		avcodec_free_context(&encoder);
		av_frame_free(&yuv);
		av_packet_free(&packet);
		sws_freeContext(convert);
	}

	bool open(const encoder_settings &settings, const char *path, int width, int height)
	{
		this->width = width;
		this->height = height;
		int code = avformat_alloc_output_context2(&format, nullptr, settings.muxer, path);
		if (code < 0)
			return fail(code);
		const AVCodec *codec = avcodec_find_encoder(settings.codec);
		if (!codec) {
			reason = std::string("no ") + avcodec_get_name(settings.codec) + " encoder";
			return false;
		}
		stream = avformat_new_stream(format, nullptr);
		encoder = avcodec_alloc_context3(codec);
		packet = av_packet_alloc();
		yuv = av_frame_alloc();
		if (!stream || !encoder || !packet || !yuv)
			return fail(AVERROR(ENOMEM));

		// A frame lasts 1000/70086 s: the rate is 70.086 exactly, not rounded.
		encoder->time_base = AVRational{RECORD_RATE_DEN, RECORD_RATE_NUM};
		encoder->framerate = AVRational{RECORD_RATE_NUM, RECORD_RATE_DEN};
		stream->time_base = encoder->time_base;
		stream->avg_frame_rate = encoder->framerate;
		encoder->width = width;
		encoder->height = height;
		encoder->pix_fmt = AV_PIX_FMT_YUV420P;
		encoder->bit_rate = 0;
		encoder->colorspace = AVCOL_SPC_BT709;
		encoder->color_primaries = AVCOL_PRI_BT709;
		encoder->color_trc = AVCOL_TRC_BT709;
		encoder->color_range = AVCOL_RANGE_MPEG;
		if (format->oformat->flags & AVFMT_GLOBALHEADER)
			encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
		AVDictionary *options = nullptr;
		for (const auto &option : settings.options) {
			if (option[0])
				av_dict_set(&options, option[0], option[1], 0);
		}
		code = avcodec_open2(encoder, codec, &options);
		av_dict_free(&options);
		if (code < 0)
			return fail(code);
		code = avcodec_parameters_from_context(stream->codecpar, encoder);
		if (code < 0)
			return fail(code);

		yuv->format = encoder->pix_fmt;
		yuv->width = width;
		yuv->height = height;
		code = av_frame_get_buffer(yuv, 0);
		if (code < 0)
			return fail(code);
		convert = sws_getContext(width, height, AV_PIX_FMT_RGB0, width, height, AV_PIX_FMT_YUV420P,
					 SWS_POINT, nullptr, nullptr, nullptr);
		if (!convert) {
			reason = "cannot convert the picture to YUV";
			return false;
		}
		// The colours go into YUV as the stream is tagged: BT.709, limited range.
		const int *coefficients = sws_getCoefficients(SWS_CS_ITU709);
		sws_setColorspaceDetails(convert, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
		rgb.resize((size_t)width * height);
		for (int i = 0; i < 16; i++) {
			uint8_t bytes[4] = {(uint8_t)(vga_colours[i] >> 16), (uint8_t)(vga_colours[i] >> 8),
					    (uint8_t)vga_colours[i], 0};
			memcpy(&words[i], bytes, sizeof words[i]);
		}

		code = avio_open(&format->pb, path, AVIO_FLAG_WRITE);
		if (code < 0)
			return fail(code);
		AVDictionary *muxer_options = nullptr;
		if (settings.codec == AV_CODEC_ID_H264)
			av_dict_set(&muxer_options, "movflags", "+faststart", 0);
		code = avformat_write_header(format, &muxer_options);
		av_dict_free(&muxer_options);
		return code < 0 ? fail(code) : true;
	}

	bool wants_picture() const override { return true; }

	bool frame(const uint8_t *picture) override
	{
		if (picture) {
			// The encoder may still hold the frame sent last.
			int code = av_frame_make_writable(yuv);
			if (code < 0)
				return fail(code);
			size_t count = (size_t)width * height;
			for (size_t i = 0; i < count; i++)
				rgb[i] = words[picture[i]];
			const uint8_t *planes[1] = {(const uint8_t *)rgb.data()};
			const int strides[1] = {width * 4};
			sws_scale(convert, planes, strides, 0, height, yuv->data, yuv->linesize);
		}
		yuv->pts = (int64_t)count;
		count++;
		return send(yuv);
	}

	bool finish() override
	{
		if (!send(nullptr))
			return false;
		int code = av_write_trailer(format);
		if (code < 0)
			return fail(code);
		code = avio_closep(&format->pb);
		return code < 0 ? fail(code) : true;
	}

	uint64_t frames() const override { return count; }

private:
	// Gives the encoder a frame (null: the end) and writes every packet it has ready.
	bool send(AVFrame *frame)
	{
		int code = avcodec_send_frame(encoder, frame);
		if (code < 0)
			return fail(code);
		for (;;) {
			code = avcodec_receive_packet(encoder, packet);
			if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
				return true;
			if (code < 0)
				return fail(code);
			av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
			packet->stream_index = stream->index;
			code = av_interleaved_write_frame(format, packet);
			if (code < 0)
				return fail(code);
		}
	}

	bool fail(int code)
	{
		reason = av_reason(code);
		return false;
	}

	AVFormatContext *format = nullptr;
	AVStream *stream = nullptr;
	AVCodecContext *encoder = nullptr;
	AVFrame *yuv = nullptr;
	AVPacket *packet = nullptr;
	SwsContext *convert = nullptr;
	std::vector<uint32_t> rgb;
	uint32_t words[16];
	int width = 0, height = 0;
	uint64_t count = 0;
};

}

record_writer *video_writer_open(record_format format, const char *path, int width, int height,
				 std::string &error)
{
	// The encoders' own reports of each file would only clutter standard error.
	av_log_set_level(AV_LOG_ERROR);
	video_writer *writer = new video_writer;
	if (!writer->open(format == RECORD_MP4 ? h264 : vp9, path, width, height)) {
		error = writer->error();
		delete writer;
		return nullptr;
	}
	return writer;
}
