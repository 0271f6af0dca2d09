// The picture as the terminal gets it, read back: kitty images through base64
// and PNG, sixel images through libsixel's decoder, dot by dot.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

extern "C" {
#include <sixel/sixel.h>
}

#include "answer_pacing.h"
#include "kitty_output.h"
#include "picture.h"
#include "sixel_output.h"

namespace {

// A tall picture with something in every colour and a line that differs from its
// neighbours on most lines; the picture of the next row move is that of offset + 1.
// As text, it is lines of a sentence in one colour pair instead, in glyphs
// blank at their top and bottom, short of the screen's right edge, which a
// document's picture is like.
std::vector<uint8_t> test_tall_picture(int offset = 0, bool text = false)
{
	vga_font font;
	for (int c = 0; c < 256; c++)
		for (int l = 0; l < 16; l++)
			font.glyphs[c][l] = text && (l < 3 || l > 12 || c == ' ') ? 0 : (uint8_t)(c * 7 + 29 * l);
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	vga.crtc[0x0A] = 0x20;   // no cursor
	const char sentence[] = "Line of the roll: the quick brown fox jumps over the lazy dog. ";
	for (int cell = 0; cell < (int)DISPLAY_CELLS; cell++) {
		int n = cell + 80 * offset;
		if (!text)
			vga.cells[cell] = (uint16_t)(((n * 37) & 0x7F) << 8 | (uint8_t)(n * 13 / 7));
		else if (cell % 80 < 70)
			vga.cells[cell] =
				(uint16_t)(0x1700 | (uint8_t)sentence[(n / 80 * 7 + n % 80) % (sizeof sentence - 1)]);
		else
			vga.cells[cell] = 0x0720;
	}
	std::vector<uint8_t> tall(TALL_PICTURE_DOTS);
	picture_draw_tall(picture_source_of(vga), font, 0, tall.data());
	return tall;
}

// Draws the rows that come in at the bottom anew, as the roll does while it
// goes on: stripes of every colour, unlike any row of the picture and its own
// at each offset, so that what they showed before a row move is not what
// they show once moved up.
void draw_bottom_anew(std::vector<uint8_t> &tall, int offset)
{
	size_t first = (size_t)(TALL_PICTURE_ROWS - ROLL_NEW_ROWS + 1) * VGA_ROW_SCANS;
	for (size_t line = first; line < TALL_PICTURE_HEIGHT; line++)
		for (size_t x = 0; x < PICTURE_WIDTH; x++)
			tall[line * PICTURE_WIDTH + x] = (uint8_t)((x / 9 + offset) & 15);
}

// One kitty graphics command: its keys and its payload.
struct kitty_command {
	std::map<std::string, std::string> keys;
	std::string payload;
};

// Splits output into its kitty graphics commands; other bytes are listed apart.
std::vector<kitty_command> kitty_commands(const std::string &out, std::string &other)
{
	std::vector<kitty_command> commands;
	size_t at = 0;
	while (at < out.size()) {
		size_t start = out.find("\033_G", at);
		if (start == std::string::npos) {
			other += out.substr(at);
			break;
		}
		other += out.substr(at, start - at);
		size_t end = out.find("\033\\", start);
		EXPECT_NE(end, std::string::npos);
		if (end == std::string::npos)
			break;
		std::string body = out.substr(start + 3, end - start - 3);
		size_t semicolon = body.find(';');
		kitty_command command;
		std::string keys = body.substr(0, semicolon);
		if (semicolon != std::string::npos)
			command.payload = body.substr(semicolon + 1);
		for (size_t k = 0; k <= keys.size();) {
			size_t comma = keys.find(',', k);
			if (comma == std::string::npos)
				comma = keys.size();
			std::string pair = keys.substr(k, comma - k);
			size_t equals = pair.find('=');
			EXPECT_NE(equals, std::string::npos) << pair;
			if (equals != std::string::npos)
				command.keys[pair.substr(0, equals)] = pair.substr(equals + 1);
			k = comma + 1;
		}
		commands.push_back(command);
		at = end + 2;
	}
	return commands;
}

std::string base64_decode(const std::string &text)
{
	std::string bytes;
	uint32_t group = 0;
	int bits = 0;
	for (char c : text) {
		const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
		if (c == '=')
			break;
		const char *p = strchr(digits, c);
		EXPECT_TRUE(p && c) << "not base64: " << (int)c;
		if (!p || !c)
			return bytes;
		group = group << 6 | (uint32_t)(p - digits);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			bytes += (char)(group >> bits & 0xFF);
		}
	}
	return bytes;
}

std::vector<uint8_t> inflate(const std::string &packed, size_t size)
{
	std::vector<uint8_t> bytes(size + 1);
	uLongf length = bytes.size();
	EXPECT_EQ(uncompress(bytes.data(), &length, (const Bytef *)packed.data(), packed.size()), Z_OK);
	EXPECT_EQ(length, size);
	bytes.resize(length);
	return bytes;
}

int number(const kitty_command &c, const char *key)
{
	auto found = c.keys.find(key);
	EXPECT_NE(found, c.keys.end()) << key;
	return found == c.keys.end() ? -1 : atoi(found->second.c_str());
}

uint32_t be32(const std::string &bytes, size_t at)
{
	return (uint32_t)(uint8_t)bytes[at] << 24 | (uint32_t)(uint8_t)bytes[at + 1] << 16 |
	       (uint32_t)(uint8_t)bytes[at + 2] << 8 | (uint8_t)bytes[at + 3];
}

// A PNG image as a terminal reads it, every chunk's check checked: its lines'
// colours as red, green and blue, PICTURE_WIDTH dots a line, and its height.
// Only what the canvas sends is read: a palette of the 16 colours, four bits a
// dot, no filter.
std::vector<uint8_t> read_png(const std::string &png, int &height)
{
	height = 0;
	EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
	std::string header, palette, data;
	bool ended = false;
	for (size_t at = 8; at + 12 <= png.size() && !ended;) {
		uint32_t length = be32(png, at);
		if (at + 12 + length > png.size()) {
			ADD_FAILURE() << "a chunk past the end";
			return {};
		}
		std::string type = png.substr(at + 4, 4), chunk = png.substr(at + 8, length);
		EXPECT_EQ(be32(png, at + 8 + length),
			  (uint32_t)crc32(0, (const Bytef *)png.data() + at + 4, length + 4))
			<< type;
		if (type == "IHDR")
			header = chunk;
		else if (type == "PLTE")
			palette = chunk;
		else if (type == "IDAT")
			data += chunk;
		else if (type == "IEND")
			ended = true;
		at += 12 + length;
	}
	EXPECT_TRUE(ended);
	if (header.size() != 13 || palette.size() != 48) {
		ADD_FAILURE() << "header or palette missing";
		return {};
	}
	EXPECT_EQ(be32(header, 0), (uint32_t)PICTURE_WIDTH);
	EXPECT_EQ(header.substr(8), std::string("\x04\x03\0\0\0", 5)) << "4 bits a dot, a palette";
	height = (int)be32(header, 4);
	const size_t line = 1 + PICTURE_WIDTH / 2;
	std::vector<uint8_t> lines = inflate(data, line * (size_t)height);
	std::vector<uint8_t> rgb;
	for (int y = 0; y < height; y++) {
		const uint8_t *from = &lines[(size_t)y * line];
		EXPECT_EQ(from[0], 0) << "filter";
		for (int x = 0; x < PICTURE_WIDTH; x++) {
			int colour = (from[1 + x / 2] >> (x % 2 ? 0 : 4)) & 15;
			rgb.insert(rgb.end(), palette.begin() + colour * 3, palette.begin() + colour * 3 + 3);
		}
	}
	return rgb;
}

// What a terminal keeps of the commands: its images' dots and the one placement.
struct kitty_model {
	std::map<int, std::vector<uint8_t>> images;   // RGB, PICTURE_WIDTH dots a line
	std::map<int, int> heights;
	int placed = 0, placed_line = 0;
	std::string cursor_moves;
	size_t transmissions = 0;   // new images and rows written into them

	// Carries out output: every command is checked as it is taken. Only at the
	// end may the image shown be deleted.
	void take(const std::string &out, bool ending = false)
	{
		std::vector<kitty_command> commands = kitty_commands(out, cursor_moves);
		for (size_t i = 0; i < commands.size(); i++) {
			const kitty_command &c = commands[i];
			std::string action = c.keys.count("a") ? c.keys.at("a") : "";
			EXPECT_EQ(c.keys.at("q"), "2") << "the terminal must not answer";
			if (action == "t" || action == "f") {
				EXPECT_EQ(c.keys.at("f"), "100");
				std::string text;
				for (;; i++) {
					const kitty_command &chunk = commands.at(i);
					EXPECT_LE(chunk.payload.size(), (size_t)KITTY_CHUNK);
					text += chunk.payload;
					if (chunk.keys.at("m") == "0")
						break;
					EXPECT_EQ(chunk.payload.size(), (size_t)KITTY_CHUNK);
					EXPECT_EQ(commands.at(i + 1).keys.size(), 1u) << "a later chunk has only m";
				}
				int id = number(c, "i"), height = 0;
				std::vector<uint8_t> dots = read_png(base64_decode(text), height);
				transmissions++;
				if (action == "t") {
					images[id] = dots;
					heights[id] = height;
					continue;
				}
				ASSERT_TRUE(images.count(id)) << "rows written into no image";
				EXPECT_EQ(number(c, "r"), 1);
				EXPECT_EQ(number(c, "x"), 0);
				int y = number(c, "y");
				ASSERT_LE(y + height, heights[id]);
				std::copy(dots.begin(), dots.end(), images[id].begin() + (long)y * PICTURE_WIDTH * 3);
			} else if (action == "c") {
				// Dots copied within the image's own frame, from a place of it to one they do not overlap.
				int id = number(c, "i");
				ASSERT_TRUE(images.count(id)) << "dots copied in no image";
				EXPECT_EQ(number(c, "r"), 1);
				EXPECT_EQ(number(c, "c"), 1);
				EXPECT_EQ(number(c, "x"), 0);
				EXPECT_EQ(number(c, "X"), 0);
				EXPECT_EQ(number(c, "w"), PICTURE_WIDTH);
				EXPECT_EQ(c.keys.at("C"), "1");
				int from = number(c, "Y"), to = number(c, "y"), lines = number(c, "h");
				ASSERT_TRUE(from + lines <= to || to + lines <= from);
				ASSERT_LE(std::max(from, to) + lines, heights[id]);
				std::vector<uint8_t> &image = images[id];
				const size_t line = (size_t)PICTURE_WIDTH * 3;
				std::copy(image.begin() + (long)(from * line),
					  image.begin() + (long)((from + lines) * line),
					  image.begin() + (long)(to * line));
			} else if (action == "p") {
				placed = number(c, "i");
				EXPECT_TRUE(images.count(placed)) << "placed an image not there";
				EXPECT_EQ(number(c, "p"), 1);
				EXPECT_EQ(number(c, "x"), 0);
				EXPECT_EQ(number(c, "w"), PICTURE_WIDTH);
				EXPECT_EQ(number(c, "h"), PICTURE_HEIGHT);
				EXPECT_EQ(number(c, "c"), 67);
				EXPECT_EQ(number(c, "r"), 25);
				EXPECT_EQ(c.keys.at("C"), "1");
				placed_line = number(c, "y");
			} else if (action == "d") {
				EXPECT_EQ(c.keys.at("d"), "I");
				int id = number(c, "i");
				if (!ending) {
					EXPECT_NE(id, placed) << "deleted the image shown";
				}
				EXPECT_EQ(images.erase(id), 1u);
			} else {
				ADD_FAILURE() << "unknown action " << action;
			}
		}
	}

	// True when the placement shows the tall picture's lines from first_line on.
	bool shows(const std::vector<uint8_t> &tall, int first_line) const
	{
		auto image = images.find(placed);
		if (image == images.end() || placed_line + PICTURE_HEIGHT > heights.at(placed))
			return false;
		for (int y = 0; y < PICTURE_HEIGHT; y++)
			for (int x = 0; x < PICTURE_WIDTH; x++) {
				const uint8_t *shown =
					&image->second[((size_t)(placed_line + y) * PICTURE_WIDTH + x) * 3];
				uint32_t wanted = vga_colours[tall[(size_t)(first_line + y) * PICTURE_WIDTH + x]];
				if (((uint32_t)shown[0] << 16 | shown[1] << 8 | shown[2]) != wanted)
					return false;
			}
		return true;
	}
};

TEST(KittyOutput, EachStepShowsItsPictureAndARollSendsOnlyWhatIsNew)
{
	struct step {
		const char *name;
		int offset, rolls, first_line;
		int most_percent;   // what the step may cost against the first new image; 0: in bytes
		size_t most_bytes;
		size_t transmissions;   // new images and rows written, in all
		bool new_image;
	} steps[] = {
		// A row that comes in is written into the image's first ring once a frame shows it, and copied into the second.
		{"first picture", 0, -1, 0, 100, 0, 1, true},
		{"a scan line on", 0, 0, 3, 0, 100, 1, false},
		{"the same again: nothing", 0, 0, 3, 0, 0, 1, false},
		{"a row move: the row that came in does not show yet", 1, 1, 0, 0, 100, 1, false},
		{"a scan line on: it shows", 1, 0, 1, 10, 0, 2, false},
		{"two row moves at once", 3, 2, 7, 15, 0, 4, false},
		{"far enough down for the bottom row to show", 3, 0, 20, 10, 0, 5, false},
		{"round the ring", 27, 24, 15, 150, 0, 6, true},
		{"rows moved past the ring's start", 30, 3, 2, 20, 0, 9, false},
		{"another picture", 5, -1, 9, 150, 0, 10, true},
	};
	graphics_area area = {6, 0, 67, 25, 536, 400};
	// The same pictures however fast the link; of text, the slow link's bytes
	// no more than those of one not known yet, and those no more than a close one's.
	size_t text_bytes[3] = {};
	for (bool text : {false, true})
		for (int link = 0; link < 3; link++)
			for (bool drawn_anew : {false, true}) {
				const int64_t trip = (int64_t[]){5, -1, 300}[link];
				SCOPED_TRACE(testing::Message()
					     << (text ? "text, " : "") << "answers in " << trip << " ms"
					     << (drawn_anew ? ", bottom rows drawn anew" : ""));
				kitty_view view;
				view.level = kitty_level(trip);
				kitty_model terminal;
				int last_id = 0;
				size_t image_bytes = 0, all_bytes = 0;
				for (const step &s : steps) {
					SCOPED_TRACE(s.name);
					std::vector<uint8_t> tall = test_tall_picture(s.offset, text);
					if (drawn_anew)
						draw_bottom_anew(tall, s.offset);
					std::string out;
					terminal.cursor_moves.clear();
					ASSERT_TRUE(kitty_show(out, view, tall.data(), s.rolls, area, s.first_line));
					if (image_bytes == 0)
						image_bytes = out.size();
					all_bytes += out.size();
					// What a step may cost is set for the picture that is not text, which deflate makes least of.
					if (!text) {
						EXPECT_LE(out.size(), s.most_percent
									      ? image_bytes * s.most_percent / 100
									      : s.most_bytes);
					}
					terminal.take(out);
					EXPECT_TRUE(terminal.shows(tall, s.first_line));
					EXPECT_EQ(terminal.transmissions, s.transmissions);
					EXPECT_EQ(terminal.placed != last_id, s.new_image);
					// An old image goes once the new one is placed.
					EXPECT_EQ(terminal.images.size(), 1u);
					if (!out.empty()) {
						EXPECT_EQ(terminal.cursor_moves, "\033[1;7H");
					}
					last_id = terminal.placed;
				}
				std::string out;
				kitty_forget(out, view);
				terminal.take(out, true);
				EXPECT_TRUE(terminal.images.empty());
				if (text && !drawn_anew) {
					text_bytes[link] = all_bytes;
					if (link > 0) {
						EXPECT_LE(all_bytes, text_bytes[link - 1]);
					}
				}
			}
}

// The VGA colour number nearest to a colour decoded as red, green, blue.
int nearest_vga(const uint8_t *rgb)
{
	int best = 0, best_distance = 1 << 30;
	for (int i = 0; i < 16; i++) {
		uint32_t c = vga_colours[i];
		int dr = rgb[0] - (int)(c >> 16), dg = rgb[1] - (int)(c >> 8 & 0xFF), db = rgb[2] - (int)(c & 0xFF);
		int distance = dr * dr + dg * dg + db * db;
		if (distance < best_distance) {
			best = i;
			best_distance = distance;
		}
	}
	EXPECT_LE(best_distance, 3 * 3 * 3);
	return best;
}

TEST(SixelOutput, EachFrameDecodesToItsPictureDotForDot)
{
	// Lines of many colours, and the lines of text: of one colour, or of two.
	for (bool text : {false, true}) {
		SCOPED_TRACE(text ? "text" : "many colours");
		std::vector<uint8_t> tall = test_tall_picture(0, text);
		// One encoder for every size, each encoded twice: what it keeps between frames changes nothing.
		sixel_encoder encoder;
		sixel_take_picture(encoder, tall.data(), -1);
		struct size_case {
			int width, height, first_line;
			uint8_t background;
		} cases[] = {
			{1067, 800, 5, 0},    // grown by neither a whole number across nor down
			{536, 400, 13, 7},    // shrunk across, a line for a line down
			{720, 403, 31, 15},   // not a whole band at the bottom
			{720, 403, 31, 0},
			{720, 403, 31, SIXEL_NO_FILL},   // transparent, every colour drawn
			{536, 400, 13, SIXEL_NO_FILL},
		};
		for (const size_case &c : cases) {
			SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " from line " << c.first_line
							<< " on background " << (int)c.background);
			std::string out, again;
			sixel_frame(out, encoder, tall.data(), c.first_line, c.width, c.height, c.background);
			sixel_frame(again, encoder, tall.data(), c.first_line, c.width, c.height, c.background);
			EXPECT_EQ(out, again);
			// An opaque image (the second parameter 0), which xterm fills with register 0 before drawing;
			// else a transparent one (1), of which every dot is drawn.
			bool filled = c.background != SIXEL_NO_FILL;
			ASSERT_EQ(out.compare(0, 8, filled ? "\033P0;0;0q" : "\033P0;1;0q"), 0) << out.substr(1, 7);
			unsigned char *pixels = nullptr, *palette = nullptr;
			int width = 0, height = 0, colours = 0;
			ASSERT_EQ(sixel_decode_raw((unsigned char *)out.data(), (int)out.size(), &pixels, &width,
						   &height, &palette, &colours, nullptr),
				  SIXEL_OK);
			EXPECT_EQ(width, c.width);
			EXPECT_GE(height, c.height);
			int numbers[256];
			for (int i = 0; i < colours && i < 256; i++)
				numbers[i] = nearest_vga(palette + i * 3);
			int wrong = 0;
			// The dot under the middle of each, as the window shows it; libsixel leaves a dot not drawn as 255.
			for (int y = 0; y < c.height && y < height; y++) {
				int line = c.first_line + (2 * y + 1) * PICTURE_HEIGHT / (2 * c.height);
				for (int x = 0; x < c.width && x < width; x++) {
					uint32_t colour =
						vga_colours[tall[(size_t)line * PICTURE_WIDTH +
								 (2 * x + 1) * PICTURE_WIDTH / (2 * c.width)]];
					int got = pixels[(size_t)y * width + x];
					if (got == 255 && filled)
						got = 0;
					if (got >= colours || vga_colours[numbers[got]] != colour)
						wrong++;
				}
			}
			EXPECT_EQ(wrong, 0);
			free(pixels);
			free(palette);
		}
	}
}

TEST(SixelOutput, TheBackgroundIsTheCommonestColourAndCostsNothing)
{
	// Colour 9 on 3, with 12 in a corner: 3 is most of it.
	std::vector<uint8_t> tall(TALL_PICTURE_DOTS, 3);
	for (size_t i = 0; i < tall.size(); i += 3)
		tall[i] = 9;
	std::fill(tall.begin(), tall.begin() + 1000, 12);
	sixel_encoder encoder;
	EXPECT_EQ(sixel_take_picture(encoder, tall.data(), -1), 3);
	std::fill(tall.begin(), tall.end(), 14);
	EXPECT_EQ(sixel_take_picture(encoder, tall.data(), -1), 14);

	// A picture of one colour is the background alone: no sixel in it at all.
	std::string out;
	sixel_frame(out, encoder, tall.data(), 0, 720, 400, 14);
	size_t data = out.rfind(";2;");
	ASSERT_NE(data, std::string::npos);
	EXPECT_EQ(out.find_first_of("?@~!", data), std::string::npos) << out.substr(data);
}

TEST(SixelOutput, APictureTakenAfterRowMovesIsEncodedAsOneTakenWhole)
{
	// Row moves one at a time and several at once, then back to a picture taken whole; grown and shrunk.
	struct step {
		int offset, rolls;
	} steps[] = {{0, -1}, {1, 1}, {1, 0}, {3, 2}, {7, 4}, {2, -1}, {30, 28}};
	for (bool drawn_anew : {false, true}) {
		for (int width : {1067, 536}) {
			sixel_encoder rolled;
			for (const step &s : steps) {
				SCOPED_TRACE(testing::Message()
					     << width << " wide, offset " << s.offset << " after " << s.rolls
					     << " row moves" << (drawn_anew ? ", bottom rows drawn anew" : ""));
				std::vector<uint8_t> tall = test_tall_picture(s.offset);
				if (drawn_anew) {
					// Stripes of every colour, unlike any row of the picture and its own at each offset.
					size_t first = (size_t)(TALL_PICTURE_ROWS - ROLL_NEW_ROWS + 1) * VGA_ROW_SCANS;
					for (size_t line = first; line < TALL_PICTURE_HEIGHT; line++)
						for (size_t x = 0; x < PICTURE_WIDTH; x++)
							tall[line * PICTURE_WIDTH + x] =
								(uint8_t)((x / 9 + s.offset) & 15);
				}
				sixel_encoder whole;
				uint8_t background = sixel_take_picture(whole, tall.data(), -1);
				EXPECT_EQ(sixel_take_picture(rolled, tall.data(), s.rolls), background);
				for (int line : {0, 9, 16}) {
					std::string expected, got;
					sixel_frame(expected, whole, tall.data(), line, width, 3 * width / 4,
						    background);
					sixel_frame(got, rolled, tall.data(), line, width, 3 * width / 4, background);
					EXPECT_EQ(got, expected);
				}
			}
		}
	}
}

}
