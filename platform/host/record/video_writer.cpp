// Video of every frame at the VGA's own rate: H.264 in MP4 or VP9 in WebM,
// through FFmpeg's libraries, in 4:2:0 so that every player takes it. The file
// is written through the descriptor quorla gives, never opened by a name: a
// name would be read as a URL, and a directory called "pipe:" or "tcp:" would
// send the video there.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "encoder_thread.h"
#include "picture.h"
#include "record_writer.h"
#include "video_module.h"

namespace {

// The encoders' settings: near-lossless text for a few kilobytes a frame, and
// well faster than the VGA's rate on one core.
struct encoder_settings {
	AVCodecID codec;
	const char *muxer;
	const char *options[5][2];
};

const encoder_settings h264 = {AV_CODEC_ID_H264, "mp4", {{"preset", "ultrafast"}, {"crf", "20"}, {nullptr, nullptr}}};
const encoder_settings vp9 = {
	AV_CODEC_ID_VP9,
	"webm",
	{{"deadline", "realtime"}, {"cpu-used", "8"}, {"crf", "20"}, {"row-mt", "1"}, {"lag-in-frames", "0"}}};

// The name the muxer knows the file by; it asks for it again only to read back
// what it wrote (MP4's index moved to the front), which the descriptor serves.
const char *const output_name = "quorla-recording";

// Where a stream over the descriptor stands, each stream on its own: from where
// the descriptor stood when the stream began, or, where it cannot seek (a pipe),
// only onwards.
struct descriptor_stream {
	int fd;
	bool seekable;
	int64_t start, position;
};

// FFmpeg 6.1 made the bytes written const; either form is taken.
template <typename byte>
int write_to(void *opaque, byte *bytes, int size)
{
	auto *stream = (descriptor_stream *)opaque;
	for (int done = 0; done < size;) {
		ssize_t put = stream->seekable ? pwrite(stream->fd, bytes + done, (size_t)(size - done),
							stream->start + stream->position)
					       : write(stream->fd, bytes + done, (size_t)(size - done));
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return AVERROR(put < 0 ? errno : EIO);
		done += (int)put;
		stream->position += put;
	}
	return size;
}

int read_from(void *opaque, uint8_t *bytes, int size)
{
	auto *stream = (descriptor_stream *)opaque;
	ssize_t got;
	do
		got = pread(stream->fd, bytes, (size_t)size, stream->start + stream->position);
	while (got < 0 && errno == EINTR);
	if (got < 0)
		return AVERROR(errno);
	if (got == 0)
		return AVERROR_EOF;
	stream->position += got;
	return (int)got;
}

int64_t seek_in(void *opaque, int64_t offset, int whence)
{
	auto *stream = (descriptor_stream *)opaque;
	struct stat info;
	whence &= ~AVSEEK_FORCE;
	if ((whence == AVSEEK_SIZE || whence == SEEK_END) && fstat(stream->fd, &info) != 0)
		return AVERROR(errno);
	switch (whence) {
	case AVSEEK_SIZE:
		return (int64_t)info.st_size - stream->start;
	case SEEK_SET:
		break;
	case SEEK_CUR:
		offset += stream->position;
		break;
	case SEEK_END:
		offset += (int64_t)info.st_size - stream->start;
		break;
	default:
		return AVERROR(EINVAL);
	}
	if (offset < 0)
		return AVERROR(EINVAL);
	return stream->position = offset;
}

// A stream over the descriptor, for writing or for reading; null when there is no memory.
AVIOContext *descriptor_io(int fd, bool write)
{
	const int buffer_size = 1 << 16;
	off_t start = lseek(fd, 0, SEEK_CUR);
	auto *buffer = (uint8_t *)av_malloc(buffer_size);
	auto *stream = (descriptor_stream *)av_malloc(sizeof(descriptor_stream));
	// Without a way to seek, a muxer that must go back (MP4) says it cannot write there.
	AVIOContext *io = buffer && stream ? avio_alloc_context(buffer, buffer_size, write, stream, read_from, write_to,
								start >= 0 ? seek_in : nullptr)
					   : nullptr;
	if (!io) {
		av_free(buffer);
		av_free(stream);
		return nullptr;
	}
	*stream = {fd, start >= 0, start >= 0 ? (int64_t)start : 0, 0};
	return io;
}

void descriptor_io_free(AVIOContext *&io)
{
	if (!io)
		return;
	av_freep(&io->opaque);
	av_freep(&io->buffer);
	avio_context_free(&io);
}

// The muxer opens nothing but the file it writes, again, to read it back.
int open_again(AVFormatContext *format, AVIOContext **io, const char *url, int flags, AVDictionary **)
{
	auto *fd = (const int *)format->opaque;
	if (!fd || strcmp(url, output_name) != 0 || (flags & AVIO_FLAG_WRITE))
		return AVERROR(EPERM);
	// A descriptor open only for writing would read back nothing, and the file would be cut.
	if ((fcntl(*fd, F_GETFL) & O_ACCMODE) != O_RDWR)
		return AVERROR(EBADF);
	*io = descriptor_io(*fd, false);
	return *io ? 0 : AVERROR(ENOMEM);
}

int close_again(AVFormatContext *, AVIOContext *io)
{
	descriptor_io_free(io);
	return 0;
}

std::string av_reason(int code)
{
	char text[AV_ERROR_MAX_STRING_SIZE];
	av_strerror(code, text, sizeof text);
	return text;
}

// The 16 colours in YUV as swscale takes RGB into BT.709 at limited range, the
// stream's tags: a frame is then only looked up, dot by dot.
bool palette_yuv(const uint32_t colours[16], uint8_t *y_of, uint8_t *u_of, uint8_t *v_of)
{
	SwsContext *convert = sws_getContext(16, 1, AV_PIX_FMT_RGB24, 16, 1, AV_PIX_FMT_YUV444P, SWS_POINT, nullptr,
					     nullptr, nullptr);
	if (!convert)
		return false;
	const int *coefficients = sws_getCoefficients(SWS_CS_ITU709);
	sws_setColorspaceDetails(convert, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
	// Rows of 16 dots, with room for swscale's reads past the end.
	uint8_t rgb[16 * 3 * 4] = {};
	for (int i = 0; i < 16; i++) {
		rgb[3 * i] = (uint8_t)(colours[i] >> 16);
		rgb[3 * i + 1] = (uint8_t)(colours[i] >> 8);
		rgb[3 * i + 2] = (uint8_t)colours[i];
	}
	uint8_t planes_out[3][64] = {};
	const uint8_t *in[1] = {rgb};
	const int in_stride[1] = {16 * 3};
	uint8_t *out[3] = {planes_out[0], planes_out[1], planes_out[2]};
	const int out_stride[3] = {64, 64, 64};
	sws_scale(convert, in, in_stride, 0, 1, out, out_stride);
	sws_freeContext(convert);
	memcpy(y_of, planes_out[0], 16);
	memcpy(u_of, planes_out[1], 16);
	memcpy(v_of, planes_out[2], 16);
	return true;
}

class video_writer : public record_writer {
public:
	~video_writer() override
	{
		if (format) {
			format->pb = nullptr;
			avformat_free_context(format);
		}
		descriptor_io_free(output);
		avcodec_free_context(&encoder);
		av_frame_free(&yuv);
		av_packet_free(&packet);
	}

	bool open(const encoder_settings &settings, int fd, const record_size &size, const uint32_t colours[16])
	{
		this->fd = fd;
		this->size = size;
		width = size.width;
		height = size.height;
		// Whole dots of an even size are whole blocks of 4:2:0 colour; anything else is grown first.
		dots = size.width / PICTURE_WIDTH;
		if (dots % 2 != 0 || size.height != PICTURE_HEIGHT * dots) {
			dots = 0;
			grown.resize((size_t)width * height);
		}
		int code = avformat_alloc_output_context2(&format, nullptr, settings.muxer, output_name);
		if (code < 0)
			return fail(code);
		format->opaque = &this->fd;
		format->io_open = open_again;
		format->io_close2 = close_again;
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
		set_threads(settings.codec);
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
		if (settings.codec == AV_CODEC_ID_VP9)
			av_dict_set_int(&options, "tile-columns", tile_columns_log2, 0);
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
		if (!palette_yuv(colours, y_of, u_of, v_of)) {
			reason = "cannot take the colours into YUV";
			return false;
		}

		output = descriptor_io(fd, true);
		if (!output)
			return fail(AVERROR(ENOMEM));
		format->pb = output;
		format->flags |= AVFMT_FLAG_CUSTOM_IO;
		AVDictionary *muxer_options = nullptr;
		if (settings.codec == AV_CODEC_ID_H264)
			av_dict_set(&muxer_options, "movflags", "+faststart", 0);
		code = avformat_write_header(format, &muxer_options);
		av_dict_free(&muxer_options);
		return code < 0 ? fail(code) : true;
	}

	bool wants_picture() const override { return true; }

	bool frame(const uint8_t *picture) override { return take(picture) && send_taken(); }

	// Takes the picture into the frame to send next (null: the picture taken last);
	// false, with error(), when it cannot.
	bool take(const uint8_t *picture)
	{
		if (picture) {
			// The encoder may still hold the frame sent last.
			int code = av_frame_make_writable(yuv);
			if (code < 0)
				return fail(code);
			if (dots) {
				whole_blocks_to_yuv(picture);
			} else {
				record_grow(size, picture, grown.data());
				to_yuv(grown.data());
			}
		}
		yuv->pts = (int64_t)count;
		count++;
		return true;
	}

	// Gives the encoder the frame taken last, and writes every packet it has ready.
	bool send_taken() { return send(yuv); }

	bool finish() override
	{
		if (!send(nullptr))
			return false;
		int code = av_write_trailer(format);
		if (code < 0)
			return fail(code);
		avio_flush(output);
		return output->error < 0 ? fail(output->error) : true;
	}

	uint64_t frames() const override { return count; }

private:
	// Threads for the picture, not for the machine: each one holds frames of its own.
	// VP9 codes tile columns of at least 256 dots, each on one thread, so it gets as
	// many as the width has (at most 4, beyond which the tiles only cost quality);
	// x264 a thread for each 200 lines, a frame each. Neither more than the cores it may run on.
	void set_threads(AVCodecID codec)
	{
		cpu_set_t allowed;
		int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
		int wanted;
		if (codec == AV_CODEC_ID_VP9) {
			tile_columns_log2 = 0;
			while (tile_columns_log2 < 2 && (width >> (tile_columns_log2 + 1)) >= 256)
				tile_columns_log2++;
			wanted = 1 << tile_columns_log2;
		} else {
			wanted = height / 200 > 1 ? height / 200 : 1;
		}
		encoder->thread_count = wanted < cores ? wanted : cores > 0 ? cores : 1;
	}

	// Fills the frame's planes from the picture, each dot dots by dots in luma and dots/2
	// by dots/2 in chroma: every block of chroma lies within one dot.
	void whole_blocks_to_yuv(const uint8_t *picture)
	{
		// Local copies: the planes are bytes, and stores to them could alias the members.
		uint8_t ys[16], us[16], vs[16];
		memcpy(ys, y_of, 16);
		memcpy(us, u_of, 16);
		memcpy(vs, v_of, 16);
		const int n = dots, half = dots / 2, line_width = width;
		uint8_t *planes[3] = {yuv->data[0], yuv->data[1], yuv->data[2]};
		const int strides[3] = {yuv->linesize[0], yuv->linesize[1], yuv->linesize[2]};
		for (int y = 0; y < PICTURE_HEIGHT; y++) {
			const uint8_t *in = picture + (size_t)y * PICTURE_WIDTH;
			uint8_t *luma = planes[0] + (size_t)y * n * strides[0];
			uint8_t *u = planes[1] + (size_t)y * half * strides[1];
			uint8_t *v = planes[2] + (size_t)y * half * strides[2];
			if (n == 2) {
				// Twice the size, the default for video: one chroma sample a dot.
				for (int x = 0; x < PICTURE_WIDTH; x++) {
					uint8_t dot = in[x] & 15;
					luma[2 * x] = luma[2 * x + 1] = ys[dot];
					u[x] = us[dot];
					v[x] = vs[dot];
				}
			} else {
				for (int x = 0; x < PICTURE_WIDTH; x++) {
					uint8_t dot = in[x] & 15;
					uint8_t *l = luma + x * n, *cu = u + x * half, *cv = v + x * half;
					for (int i = 0; i < half; i++) {
						l[2 * i] = l[2 * i + 1] = ys[dot];
						cu[i] = us[dot];
						cv[i] = vs[dot];
					}
				}
			}
			for (int i = 1; i < n; i++)
				memcpy(luma + (size_t)i * strides[0], luma, line_width);
			for (int i = 1; i < half; i++) {
				memcpy(u + (size_t)i * strides[1], u, line_width / 2);
				memcpy(v + (size_t)i * strides[2], v, line_width / 2);
			}
		}
	}

	// Fills the frame's planes from a grown picture of palette indices. Where a 2x2 block
	// of chroma covers dots of more than one colour, it takes their mean.
	void to_yuv(const uint8_t *picture)
	{
		uint8_t ys[16], u_of[16], v_of[16];
		memcpy(ys, y_of, 16);
		memcpy(u_of, this->u_of, 16);
		memcpy(v_of, this->v_of, 16);
		for (int y = 0; y < height; y++) {
			const uint8_t *in = picture + (size_t)y * width;
			uint8_t *out = yuv->data[0] + (size_t)y * yuv->linesize[0];
			for (int x = 0; x < width; x++)
				out[x] = ys[in[x] & 15];
		}
		for (int y = 0; y < height / 2; y++) {
			const uint8_t *top = picture + (size_t)2 * y * width, *bottom = top + width;
			uint8_t *u = yuv->data[1] + (size_t)y * yuv->linesize[1];
			uint8_t *v = yuv->data[2] + (size_t)y * yuv->linesize[2];
			for (int x = 0; x < width / 2; x++) {
				uint8_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
				if (a == b && a == c && a == d) {
					u[x] = u_of[a];
					v[x] = v_of[a];
				} else {
					u[x] = (uint8_t)((u_of[a] + u_of[b] + u_of[c] + u_of[d] + 2) / 4);
					v[x] = (uint8_t)((v_of[a] + v_of[b] + v_of[c] + v_of[d] + 2) / 4);
				}
			}
		}
	}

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

	int fd = -1;
	AVIOContext *output = nullptr;   // the file, through fd
	AVFormatContext *format = nullptr;
	AVStream *stream = nullptr;
	AVCodecContext *encoder = nullptr;
	AVFrame *yuv = nullptr;
	AVPacket *packet = nullptr;
	uint8_t y_of[16], u_of[16], v_of[16];   // each colour's luma and chroma
	record_size size;
	int width = 0, height = 0;
	int dots = 0;                 // dots a dot, when even and square; else 0
	std::vector<uint8_t> grown;   // the picture grown, for any other size
	uint64_t count = 0;
	int tile_columns_log2 = 0;
};

// The writer as quorla holds it: every call into the encoders runs where the
// encoder thread says. Where that is a thread, a frame is taken into YUV at once,
// while its picture is there, and encoded while the machine goes on to draw the
// next; a failure to encode it is then told at the next frame or at the end.
class threaded_writer : public record_writer {
public:
	~threaded_writer() override
	{
		thread.wait();
		if (inner)
			thread.run([this] { inner.reset(); });
	}

	bool open(const encoder_settings &settings, int fd, const record_size &size, const uint32_t colours[16])
	{
		if (!thread.start(reason))
			return false;
		inner.reset(new video_writer);
		return result([&] { return inner->open(settings, fd, size, colours); });
	}

	bool wants_picture() const override { return true; }
	bool frame(const uint8_t *picture) override
	{
		if (!settled())
			return false;
		if (!inner->take(picture)) {
			reason = inner->error();
			return false;
		}
		thread.post([this] { sent = inner->send_taken(); });
		return true;
	}

	bool finish() override
	{
		return settled() && result([&] { return inner->finish(); });
	}

	uint64_t frames() const override { return inner->frames(); }

private:
	// Waits for the frame being encoded; false, with the reason, where it failed.
	bool settled()
	{
		thread.wait();
		if (!sent)
			reason = inner->error();
		return sent;
	}

	// Runs a call of the writer's on the thread; its result, with its reason.
	template <typename call>
	bool result(const call &writer_call)
	{
		bool ok = false;
		thread.run([&] { ok = writer_call(); });
		if (!ok)
			reason = inner->error();
		return ok;
	}

	encoder_thread thread;
	std::unique_ptr<video_writer> inner;
	bool sent = true;   // the frame sent last went to the encoder
};

}

extern "C" __attribute__((visibility("default"))) record_writer *
quorla_video_writer_open_fd(record_format format, int fd, const record_size &size, const uint32_t colours[16],
			    std::string &error)
{
	static_assert(std::is_same<decltype(quorla_video_writer_open_fd), video_module_open>::value,
		      "the module gives what quorla calls");
	// The encoders' own reports of each file would only clutter standard error.
	av_log_set_level(AV_LOG_ERROR);
	threaded_writer *writer = new threaded_writer;
	if (!writer->open(format == RECORD_MP4 ? h264 : vp9, fd, size, colours)) {
		error = writer->error();
		delete writer;
		return nullptr;
	}
	return writer;
}
