// The picture as the terminal gets it, read back: kitty images through base64
// and zlib, sixel images through libsixel's decoder, dot by dot.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

extern "C" {
#include <sixel/sixel.h>
}

#include "kitty_output.h"
#include "picture.h"
#include "sixel_output.h"

namespace {

// A tall picture with something in every colour and a line that differs from its neighbours on most lines.
std::vector<uint8_t> test_tall_picture(uint8_t first_code = 0)
{
	vga_font font;
	// Neighbouring lines of a glyph differ by 29 modulo 256, so a picture shifted by one scan line
	// can't pass for the right one.
	for (int c = 0; c < 256; c++)
		for (int l = 0; l < 16; l++)
			font.glyphs[c][l] = (uint8_t)(c * 7 + 29 * l);
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	vga.crtc[0x0A] = 0x20;   // no cursor
	// The odd step 37 takes the attribute through all 128 values without the blink bit, so each
	// pair of foreground and background turns up. The code wraps at 256.
	for (int cell = 0; cell < (int)DISPLAY_CELLS; cell++)
		vga.cells[cell] = (uint16_t)(((cell * 37) & 0x7F) << 8 | (uint8_t)(first_code + cell));
	std::vector<uint8_t> tall(TALL_PICTURE_BYTES);
	picture_draw_tall(vga, font, 0, tall.data());
	return tall;
}

// One kitty graphics command: its keys and its payload.
struct kitty_command {
	std::map<std::string, std::string> keys;
	std::string payload;
};

// Splits output into its kitty graphics commands; other bytes are listed apart.
std::vector<kitty_command> kitty_commands(const std::string &out, std::string &other)
{
	// Walks from one start sequence to the next. Text between commands is appended to other, which
	// isn't cleared here, so callers that reuse the string empty it first. A command without its
	// end fails the test and stops the walk.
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
		// Without a semicolon the whole body is keys and the payload stays empty, as in a
		// placement or deletion.
		std::string keys = body.substr(0, semicolon);
		if (semicolon != std::string::npos)
			command.payload = body.substr(semicolon + 1);
		// Going on while k equals the size lets a trailing comma show up as an empty pair, which
		// then fails the check for an equals sign.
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

// Collects six bits a digit and takes a byte off the top once eight are there: "TW" is 19 and 22,
// making 1238, and 1238 >> 4 is 77, 'M'. Bits left over at the end or at '=' are dropped.
std::string base64_decode(const std::string &text)
{
	std::string bytes;
	uint32_t group = 0;
	int bits = 0;
	for (char c : text) {
		const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
		if (c == '=')
			break;
		// strchr also finds the terminating zero of digits, so a zero character needs its own test
		// to be refused.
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

// The image an upload's commands carry, checked chunk by chunk, as RGB dots.
std::vector<uint8_t> uploaded_image(const std::vector<kitty_command> &commands, size_t first, size_t &next)
{
	// Only the first command describes the image: 24-bit RGB, zlib-compressed, 720 by 432 dots. A
	// missing key makes at() throw, which fails the test.
	const kitty_command &head = commands.at(first);
	EXPECT_EQ(head.keys.at("a"), "t");
	EXPECT_EQ(head.keys.at("f"), "24");
	EXPECT_EQ(head.keys.at("o"), "z");
	EXPECT_EQ(head.keys.at("s"), "720");
	EXPECT_EQ(head.keys.at("v"), "432");
	EXPECT_EQ(head.keys.at("q"), "2");
	std::string text;
	size_t i = first;
	// Every chunk but the last, the one with m=0, must be full, and those after the first carry no
	// key but m. Sizes in fours keep base64 groups whole, so the joined text decodes in one go.
	for (;; i++) {
		const kitty_command &chunk = commands.at(i);
		EXPECT_LE(chunk.payload.size(), (size_t)KITTY_CHUNK);
		EXPECT_EQ(chunk.payload.size() % 4, 0u);
		text += chunk.payload;
		if (chunk.keys.at("m") == "0")
			break;
		EXPECT_EQ(chunk.payload.size(), (size_t)KITTY_CHUNK);
		if (i > first) {
			EXPECT_EQ(chunk.keys.size(), 1u);
		}
	}
	next = i + 1;
	std::string packed = base64_decode(text);
	// One byte more than the image needs, so that an image one byte too long shows up in the
	// length. The resize below cuts it off again.
	std::vector<uint8_t> rgb((size_t)PICTURE_WIDTH * TALL_PICTURE_HEIGHT * 3 + 1);
	uLongf length = rgb.size();
	EXPECT_EQ(uncompress(rgb.data(), &length, (const Bytef *)packed.data(), packed.size()), Z_OK);
	EXPECT_EQ(length, rgb.size() - 1);
	rgb.resize(length);
	return rgb;
}

std::vector<uint8_t> rgb_of(const std::vector<uint8_t> &rgba)
{
	std::vector<uint8_t> rgb;
	for (size_t i = 0; i < rgba.size(); i += 4)
		rgb.insert(rgb.end(), rgba.begin() + (long)i, rgba.begin() + (long)i + 3);
	return rgb;
}

TEST(KittyOutput, TheUploadIsThePictureAndARollStepOnlyMovesThePlacement)
{
	std::vector<uint8_t> tall = test_tall_picture();
	graphics_area area = {6, 0, 67, 25, 536, 400};
	// Carries what the terminal already holds from one call to the next; each step below depends
	// on those before it.
	kitty_view view;
	std::string out, other;
	ASSERT_TRUE(kitty_show(out, view, tall.data(), true, area, 0));
	std::vector<kitty_command> commands = kitty_commands(out, other);
	size_t next = 0;
	EXPECT_EQ(uploaded_image(commands, 0, next), rgb_of(tall));
	ASSERT_EQ(next + 1, commands.size());
	std::string id = commands[0].keys.at("i");
	// Of the 432 lines uploaded, 400 are shown from line y on, scaled to 67 by 25 cells. C=1 keeps
	// the terminal's cursor still. The cursor move before it counts from 1, so column 6 and row 0
	// become 1;7.
	const std::map<std::string, std::string> placement = {
		{"a", "p"}, {"q", "2"}, {"i", id}, {"p", "1"}, {"x", "0"}, {"y", "0"}, {"w", "720"},
		{"h", "400"}, {"c", "67"}, {"r", "25"}, {"C", "1"}};
	EXPECT_EQ(commands[next].keys, placement);
	EXPECT_EQ(other, "\033[1;7H");

	// A step of the roll: the same picture three scan lines on.
	out.clear();
	other.clear();
	ASSERT_TRUE(kitty_show(out, view, tall.data(), false, area, 3));
	// So short an output can't hold the image again: a roll step costs one placement.
	EXPECT_LT(out.size(), 100u);
	commands = kitty_commands(out, other);
	ASSERT_EQ(commands.size(), 1u);
	std::map<std::string, std::string> moved = placement;
	moved["y"] = "3";
	EXPECT_EQ(commands[0].keys, moved);
	EXPECT_EQ(other, "\033[1;7H");

	// Nothing changed: nothing to write.
	out.clear();
	ASSERT_TRUE(kitty_show(out, view, tall.data(), false, area, 3));
	EXPECT_EQ(out, "");

	// The next row comes in: a new image placed, then the one before deleted.
	std::vector<uint8_t> rolled = test_tall_picture(80);
	out.clear();
	other.clear();
	ASSERT_TRUE(kitty_show(out, view, rolled.data(), true, area, 0));
	commands = kitty_commands(out, other);
	EXPECT_EQ(uploaded_image(commands, 0, next), rgb_of(rolled));
	std::string new_id = commands[0].keys.at("i");
	// The new image needs its own number, since the old one must stay on screen until the new one
	// is placed; deleting first would leave a gap.
	EXPECT_NE(new_id, id);
	ASSERT_EQ(next + 2, commands.size());
	EXPECT_EQ(commands[next].keys.at("a"), "p");
	EXPECT_EQ(commands[next].keys.at("i"), new_id);
	std::map<std::string, std::string> deletion = {{"a", "d"}, {"q", "2"}, {"d", "I"}, {"i", id}};
	EXPECT_EQ(commands[next + 1].keys, deletion);

	// At the end every image goes.
	out.clear();
	other.clear();
	kitty_forget(out, view);
	commands = kitty_commands(out, other);
	ASSERT_EQ(commands.size(), 1u);
	deletion["i"] = new_id;
	EXPECT_EQ(commands[0].keys, deletion);
	EXPECT_EQ(other, "");
}

// The VGA colour number nearest to a colour decoded as red, green, blue.
int nearest_vga(const uint8_t *rgb)
{
	// The starting distance is above the largest possible, 3 * 255 * 255 = 195075, so the first
	// colour always replaces it.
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
	// Sixel gives colours in hundredths, so they come back slightly off: 0x55 is 85, sent as 33
	// percent, about 84.
	EXPECT_LE(best_distance, 3 * 3 * 3);
	return best;
}

TEST(SixelOutput, EachFrameDecodesToItsPictureDotForDot)
{
	std::vector<uint8_t> tall = test_tall_picture();
	sixel_picture picture;
	sixel_take(picture, tall.data());
	struct size_case {
		int width, height, first_line;
	} cases[] = {
		{1067, 800, 5},    // grown by neither a whole number across nor down
		{536, 400, 13},    // shrunk across, a line for a line down
		{720, 403, 31},    // not a whole band at the bottom
	};
	for (const size_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " from line " << c.first_line);
		std::string out;
		sixel_frame(out, picture, c.first_line, c.width, c.height);
		unsigned char *pixels = nullptr, *palette = nullptr;
		int width = 0, height = 0, colours = 0;
		ASSERT_EQ(sixel_decode_raw((unsigned char *)out.data(), (int)out.size(), &pixels, &width, &height,
					   &palette, &colours, nullptr),
			  SIXEL_OK);
		EXPECT_EQ(width, c.width);
		// Sixel draws in bands of six lines, so a height such as 403, 67 bands and one line, may
		// decode taller.
		EXPECT_GE(height, c.height);
		int numbers[256];
		// The decoder's palette has its own numbering, so each entry is matched to a VGA colour
		// before dots are compared.
		for (int i = 0; i < colours && i < 256; i++)
			numbers[i] = nearest_vga(palette + i * 3);
		int wrong = 0;
		for (int y = 0; y < c.height && y < height; y++) {
			int line = c.first_line + y * PICTURE_HEIGHT / c.height;
			for (int x = 0; x < c.width && x < width; x++) {
				const uint8_t *dot = &tall[((size_t)line * PICTURE_WIDTH + (size_t)x * PICTURE_WIDTH / c.width) * 4];
				uint32_t colour = (uint32_t)dot[0] << 16 | dot[1] << 8 | dot[2];
				int got = pixels[(size_t)y * width + x];
				// The range test comes first, so numbers is read only where the loop above filled
				// it. Wrong dots are counted, giving one failure a frame.
				if (got >= colours || vga_colours[numbers[got]] != colour)
					wrong++;
			}
		}
		EXPECT_EQ(wrong, 0);
		// The decoder allocates both buffers anew for each frame, and the caller has to free them.
		free(pixels);
		free(palette);
	}
}

}
