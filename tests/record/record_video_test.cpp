// A recorded MP4 and WebM read back with FFmpeg's libraries: one video frame
// for each frame of the run, at the VGA's 70.086 a second, each close to its picture.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <gtest/gtest.h>
#include <fcntl.h>
#include <math.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "record_run.h"
#include "record_writer.h"
#include "video_module.h"

namespace {

// Peak signal to noise of two pictures of red, green, blue bytes, in dB.
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
	double sum = 0;
	for (size_t i = 0; i < a.size(); i++) {
		double d = (double)a[i] - (double)b[i];
		sum += d * d;
	}
	if (sum == 0)
		return INFINITY;
	return 10 * log10(255.0 * 255.0 * (double)a.size() / sum);
}

struct video {
	AVRational rate{0, 1};
	AVCodecID codec = AV_CODEC_ID_NONE;
	AVPixelFormat format = AV_PIX_FMT_NONE;
	int width = 0, height = 0;
	std::vector<std::vector<uint8_t>> frames;   // red, green, blue bytes, in order of time
	std::vector<int64_t> times;                 // each frame's time, in units of 1/70086 s
};

// Decodes every frame of the file's first video stream.
video read_video(const std::string &path)
{
	video got;
	AVFormatContext *input = nullptr;
	if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
		ADD_FAILURE() << "cannot open " << path;
		return got;
	}
	avformat_find_stream_info(input, nullptr);
	int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
	EXPECT_GE(index, 0);
	AVStream *stream = input->streams[index];
	got.rate = stream->avg_frame_rate;
	got.codec = stream->codecpar->codec_id;
	const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
	AVCodecContext *decoder = avcodec_alloc_context3(codec);
	avcodec_parameters_to_context(decoder, stream->codecpar);
	EXPECT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
	AVPacket *packet = av_packet_alloc();
	AVFrame *frame = av_frame_alloc();
	SwsContext *convert = nullptr;
	auto take = [&]() {
		while (avcodec_receive_frame(decoder, frame) == 0) {
			got.format = (AVPixelFormat)frame->format;
			got.width = frame->width, got.height = frame->height;
			convert = sws_getCachedContext(convert, frame->width, frame->height, got.format, frame->width,
						       frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
						       nullptr);
			// Back to RGB as the stream is tagged.
			const int *coefficients = sws_getCoefficients(
				frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
			sws_setColorspaceDetails(convert, coefficients, frame->color_range == AVCOL_RANGE_JPEG,
						 coefficients, 1, 0, 1 << 16, 1 << 16);
			std::vector<uint8_t> rgb((size_t)frame->width * frame->height * 3);
			uint8_t *planes[1] = {rgb.data()};
			int strides[1] = {frame->width * 3};
			sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
			got.frames.push_back(std::move(rgb));
			got.times.push_back(
				av_rescale_q(frame->best_effort_timestamp, stream->time_base, AVRational{1, 70086}));
		}
	};
	while (av_read_frame(input, packet) >= 0) {
		if (packet->stream_index == index) {
			avcodec_send_packet(decoder, packet);
			take();
		}
		av_packet_unref(packet);
	}
	avcodec_send_packet(decoder, nullptr);
	take();
	sws_freeContext(convert);
	av_frame_free(&frame);
	av_packet_free(&packet);
	avcodec_free_context(&decoder);
	avformat_close_input(&input);
	return got;
}

struct video_case {
	const char *name;
	record_format format;
	AVCodecID codec;
	int scale;
	bool aspect;
	std::string keys;
	double lowest_psnr;
};

// The case's name stands for it in the test's name and its reports.
std::ostream &operator<<(std::ostream &out, const video_case &c)
{
	return out << c.name;
}

class RecordVideo : public ::testing::TestWithParam<video_case> {};

TEST_P(RecordVideo, EveryFrameAtTheVgaRateCloseToThePicture)
{
	const video_case &c = GetParam();
	record_dir dir;
	std::string path = dir.path + (c.format == RECORD_MP4 ? "/roll.mp4" : "/roll.webm");
	record_size size = record_size_of(c.scale, c.aspect);
	recorded_run run = record_run("Quorla\r\n\tafter a tab\r\n", c.keys, c.format, path, size);
	ASSERT_TRUE(run.written) << run.error;
	ASSERT_EQ(run.status, 0);

	video got = read_video(path);
	EXPECT_EQ(got.codec, c.codec);
	EXPECT_EQ(got.format, AV_PIX_FMT_YUV420P);
	EXPECT_EQ(got.width, size.width);
	EXPECT_EQ(got.height, size.height);
	// WebM keeps times in milliseconds and the rate as a frame's length in nanoseconds.
	EXPECT_NEAR(av_q2d(got.rate), 70.086, c.format == RECORD_MP4 ? 1e-9 : 1e-4);
	ASSERT_EQ(got.frames.size(), run.frames.size());
	double worst = INFINITY;
	for (size_t n = 0; n < got.frames.size(); n++) {
		SCOPED_TRACE("frame " + std::to_string(n));
		EXPECT_NEAR((double)got.times[n], (double)n * 1000, c.format == RECORD_MP4 ? 0 : 70.086 / 2);
		worst = fmin(worst, psnr(got.frames[n], expected_rgb(run.frames[n], size)));
	}
	EXPECT_GE(worst, c.lowest_psnr);
	printf("lowest PSNR of %zu frames: %.1f dB\n", got.frames.size(), worst);
}

// At an even size each dot is whole blocks of 4:2:0 colour, so colour text on colour
// keeps its edges: 40 dB and more. At one dot a dot, or at 4:3, neighbouring dots
// share their colour: a glyph's edge of one dot blurs to about 35 dB.
INSTANTIATE_TEST_SUITE_P(Formats, RecordVideo,
			 ::testing::Values(video_case{"Mp4", RECORD_MP4, AV_CODEC_ID_H264, 2, false, "++", 40},
					   video_case{"WebM", RECORD_WEBM, AV_CODEC_ID_VP9, 2, false, "++", 40},
					   video_case{"Mp4Scale4", RECORD_MP4, AV_CODEC_ID_H264, 4, false, "++++", 40},
					   video_case{"Mp4OneDotADot", RECORD_MP4, AV_CODEC_ID_H264, 1, false, "+++",
						      32},
					   video_case{"WebMAspect", RECORD_WEBM, AV_CODEC_ID_VP9, 1, true, "+++", 32}),
			 [](const auto &info) { return std::string(info.param.name); });

// An MP4 reads back what it wrote, to put its index in front: where the file it is
// given cannot be read, the recording fails, never leaving a file cut at its end.
TEST(RecordVideoFile, Mp4OnAFileOnlyWrittenFailsWhole)
{
	record_dir dir;
	std::string path = dir.path + "/roll.mp4";
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	ASSERT_GE(fd, 0);
	video_module_from(QUORLA_VIDEO_MODULE);
	std::string error;
	std::unique_ptr<record_writer> writer(record_writer_open(RECORD_MP4, fd, record_size_of(2, false), error));
	ASSERT_TRUE(writer) << error;
	std::vector<uint8_t> picture(PICTURE_WIDTH * PICTURE_HEIGHT, 1);
	ASSERT_TRUE(writer->frame(picture.data())) << writer->error();
	EXPECT_FALSE(writer->finish());
	EXPECT_FALSE(writer->error().empty());
	writer.reset();
	close(fd);
}

// A pipe cannot seek: WebM streams into it whole, and MP4, which must go back to
// its start, says at once that it cannot be written there.
TEST(RecordVideoFile, WebMStreamsIntoAPipeAndMp4Refuses)
{
	record_dir dir;
	video_module_from(QUORLA_VIDEO_MODULE);
	std::string error;
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	std::unique_ptr<record_writer> refused(
		record_writer_open(RECORD_MP4, ends[1], record_size_of(2, false), error));
	EXPECT_FALSE(refused);
	EXPECT_FALSE(error.empty());

	std::string path = dir.path + "/piped.webm";
	std::thread drain([&] {
		FILE *out = fopen(path.c_str(), "wb");
		char chunk[4096];
		ssize_t got;
		while ((got = read(ends[0], chunk, sizeof chunk)) > 0)
			fwrite(chunk, 1, (size_t)got, out);
		fclose(out);
	});
	std::unique_ptr<record_writer> writer(
		record_writer_open(RECORD_WEBM, ends[1], record_size_of(2, false), error));
	EXPECT_TRUE(writer) << error;
	std::vector<uint8_t> picture(PICTURE_WIDTH * PICTURE_HEIGHT, 1);
	for (int i = 0; writer && i < 10; i++) {
		picture[(size_t)i * 800] = 14;
		EXPECT_TRUE(writer->frame(picture.data())) << writer->error();
	}
	EXPECT_TRUE(writer && writer->finish()) << (writer ? writer->error() : error);
	writer.reset();
	close(ends[1]);
	drain.join();
	close(ends[0]);
	EXPECT_EQ(read_video(path).frames.size(), 10u);
}

}
