// The Win32 window: a DIB section of the picture's colour indices with the
// VGA's 16 colours as its palette, grown to the 4:3 place with sharp dots and
// its changed rows put on the client area at their own size; frames paced by the
// machine's 70.086 Hz clock on the high-resolution waitable timer (a present
// waits for no refresh here); the window's keys as the PC's BIOS gives them;
// Alt+Enter covering the monitor without a border, and back; the close
// button a keyboard break.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <deque>
#include <string>

#include "exit_status.h"
#include "grown_picture.h"
#include "keyboard_break.h"
#include "machine.h"
#include "pacer.h"
#include "palette.h"
#include "picture.h"
#include "tall_picture.h"
#include "title.h"
#include "window_frontend.h"
#include "window_keys_windows.h"
#include "windows_host.h"

namespace {

const wchar_t window_class_name[] = L"quorla";

// A DIB header with its palette: the 16 colours of the colour indices.
struct dib_header {
	BITMAPINFOHEADER header;
	RGBQUAD colours[16];
};

class window : public frontend, public key_source {
public:
	const vga_font *font = nullptr;

	// Makes the window, not yet shown: false, said when asked, where no window can be made.
	bool create(bool asked);
	bool open() override;
	void retrace(const vga_adapter &vga, const run_status &status) override;
	void paused(const run_status &status) override;
	void poll_events() override { pump(); }
	void close(int status) override;
	key_source *keyboard() override { return this; }
	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

	LRESULT on_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
	void pump();
	void show_title(const run_status &status);
	void resized();
	void make_section();
	void present(bool whole);
	void paint_letterbox(HDC dc);
	void on_key(WPARAM wparam, LPARAM lparam);
	void toggle_full_screen();

	HWND hwnd = nullptr;
	HDC dc = nullptr;
	dib_header dib = {};
	HDC section_dc = nullptr;   // holds the DIB section, which the rows are copied into
	HBITMAP section = nullptr;
	HGDIOBJ section_before = nullptr;
	uint8_t *section_bits = nullptr;
	grown_picture view;
	tall_picture tall;
	frame_pacer pacer = {};
	int shown_line = 0;
	uint64_t shown_frame = 0;
	std::string shown_title;
	std::deque<uint8_t> keys;
	uint16_t pending_unit = 0;   // a high surrogate of WM_CHAR waiting for its low one
	bool full_screen = false;
	LONG_PTR windowed_style = 0;
	WINDOWPLACEMENT windowed = {};   // where the window was before it covered the monitor
	bool destroyed = false;
};

window screen;

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
	return screen.on_message(hwnd, message, wparam, lparam);
}

// Draws with the display's own dots, not those Windows would blur up from a
// picture it took for 96 dots an inch. Looked up, as older Windows lack the newer call.
void be_aware_of_dpi()
{
	HMODULE user32 = GetModuleHandleW(L"user32.dll");
	typedef BOOL(WINAPI * set_context)(HANDLE);
	set_context set =
		user32 ? (set_context)(void *)GetProcAddress(user32, "SetProcessDpiAwarenessContext") : nullptr;
	// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
	if (!set || !set((HANDLE)(LONG_PTR)-4))
		SetProcessDPIAware();
}

// The last Win32 error in words, for a message.
std::string last_error()
{
	wchar_t text[256] = {};
	DWORD error = GetLastError();
	if (error == 0 || !FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
					  text, sizeof text / sizeof text[0], nullptr))
		return error == 0 ? "no desktop to open it on" : "error " + std::to_string(error);
	std::string words = utf8_from_utf16(text);
	while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
		words.pop_back();
	return words;
}

bool window::create(bool asked)
{
	be_aware_of_dpi();
	HINSTANCE instance = GetModuleHandleW(nullptr);
	WNDCLASSEXW window_class = {};
	window_class.cbSize = sizeof window_class;
	// Its own device context, kept for every present.
	window_class.style = CS_OWNDC;
	window_class.lpfnWndProc = window_procedure;
	window_class.hInstance = instance;
	window_class.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
	window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
	window_class.lpszClassName = window_class_name;
	RegisterClassExW(&window_class);

	RECT work = {0, 0, 1024, 768};
	SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
	picture_rect client = window_opening_client(work.right - work.left, work.bottom - work.top);
	RECT outer = {0, 0, client.width, client.height};
	DWORD style = WS_OVERLAPPEDWINDOW;
	AdjustWindowRectEx(&outer, style, FALSE, 0);
	int width = outer.right - outer.left, height = outer.bottom - outer.top;
	int x = work.left + (work.right - work.left - width) / 2, y = work.top + (work.bottom - work.top - height) / 2;

	SetLastError(0);
	hwnd = CreateWindowExW(0, window_class_name, L"quorla", style, x > work.left ? x : work.left,
			       y > work.top ? y : work.top, width, height, nullptr, nullptr, instance, nullptr);
	if (!hwnd) {
		if (asked)
			fprintf(stderr, "quorla: cannot open the window: %s\n", last_error().c_str());
		return false;
	}
	dc = GetDC(hwnd);
	dib.header.biSize = sizeof dib.header;
	dib.header.biPlanes = 1;
	dib.header.biBitCount = 8;
	dib.header.biCompression = BI_RGB;
	dib.header.biClrUsed = 16;
	for (int i = 0; i < 16; i++)
		dib.colours[i] = {(BYTE)vga_colours[i], (BYTE)(vga_colours[i] >> 8), (BYTE)(vga_colours[i] >> 16), 0};
	resized();
	return true;
}

bool window::open()
{
	shown_title = title_text(machine_status());
	SetWindowTextW(hwnd, utf16_from_utf8(shown_title.c_str()).c_str());
	ShowWindow(hwnd, SW_SHOWNORMAL);
	UpdateWindow(hwnd);
	SetForegroundWindow(hwnd);
	pacer_start(pacer);
	return true;
}

void window::close(int)
{
	if (section) {
		SelectObject(section_dc, section_before);
		DeleteObject(section);
		section = nullptr;
	}
	if (section_dc)
		DeleteDC(section_dc);
	section_dc = nullptr;
	if (hwnd && !destroyed) {
		destroyed = true;
		ReleaseDC(hwnd, dc);
		DestroyWindow(hwnd);
	}
	hwnd = nullptr;
	dc = nullptr;
	UnregisterClassW(window_class_name, GetModuleHandleW(nullptr));
}

// Makes the DIB section of the place's size, its palette the VGA's 16 colours.
void window::make_section()
{
	if (!section_dc)
		section_dc = CreateCompatibleDC(dc);
	if (section) {
		SelectObject(section_dc, section_before);
		DeleteObject(section);
	}
	section = nullptr;
	section_bits = nullptr;
	if (view.place.width == 0 || view.place.height == 0)
		return;
	dib.header.biWidth = view.place.width;
	// Negative: the rows top first.
	dib.header.biHeight = -view.place.height;
	void *bits = nullptr;
	section = CreateDIBSection(dc, (const BITMAPINFO *)&dib, DIB_RGB_COLORS, &bits, nullptr, 0);
	if (!section)
		return;
	section_before = SelectObject(section_dc, section);
	section_bits = (uint8_t *)bits;
}

// The client area's size is the place's anew: the letterbox is cleared and the picture grown again.
void window::resized()
{
	RECT client;
	GetClientRect(hwnd, &client);
	if (grown_resize(view, client.right, client.bottom)) {
		make_section();
		grown_take(view, tall, PICTURE_OTHER);
		InvalidateRect(hwnd, nullptr, FALSE);
	}
}

void window::paint_letterbox(HDC on)
{
	RECT client;
	GetClientRect(hwnd, &client);
	const picture_rect &p = view.place;
	HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
	RECT bands[4] = {
		{0, 0, client.right, p.y},
		{0, p.y + p.height, client.right, client.bottom},
		{0, p.y, p.x, p.y + p.height},
		{p.x + p.width, p.y, client.right, p.y + p.height},
	};
	for (const RECT &band : bands) {
		if (band.right > band.left && band.bottom > band.top)
			FillRect(on, &band, black);
	}
}

// Puts the rows that changed on the screen, or all of them.
void window::present(bool whole)
{
	if (!dc || view.place.width == 0)
		return;
	row_span span = grown_show(view, shown_line);
	if (whole)
		span = {0, view.place.height};
	if (span.end <= span.first)
		return;
	if (!section_bits)
		return;
	const picture_rect &p = view.place;
	size_t first = (size_t)span.first * view.stride, bytes = (size_t)(span.end - span.first) * view.stride;
	// GDI may still be reading the section for a call it has batched: done before the bits change.
	GdiFlush();
	memcpy(section_bits + first, view.rows.data() + first, bytes);
	// At its own size: the dots were grown here, by the rule every output shares.
	BitBlt(dc, p.x, p.y + span.first, p.width, span.end - span.first, section_dc, 0, span.first, SRCCOPY);
	GdiFlush();
}

void window::show_title(const run_status &status)
{
	std::string title = title_text(status);
	if (hwnd && title != shown_title) {
		shown_title = title;
		SetWindowTextW(hwnd, utf16_from_utf8(title.c_str()).c_str());
	}
}

void window::paused(const run_status &status)
{
	show_title(status);
	// Keys from elsewhere may wait long with no message taken: what is pending
	// goes now, the new title to the display (wine's to its X server) too.
	pump();
}

void window::retrace(const vga_adapter &vga, const run_status &status)
{
	if (!hwnd || destroyed)
		return;
	shown_frame = status.frame;
	show_title(status);
	grown_take(view, tall, tall.update(vga, *font, shown_frame));
	shown_line = picture_first_line(vga);
	pacer_wait(pacer);
	present(false);
	pump();
}

void window::pump()
{
	MSG message;
	while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
		TranslateMessage(&message);
		DispatchMessageW(&message);
	}
}

bool window::ready(uint64_t)
{
	pump();
	return !keys.empty();
}

bool window::read(uint64_t, uint8_t &value)
{
	// The emulated clock stands still while the reader waits; blinking goes on in real time.
	clock_ns since = monotonic_ns();
	HANDLE wake = break_wake_event();
	for (;;) {
		pump();
		if (break_pending())
			return false;
		if (!keys.empty())
			break;
		DWORD timeout = INFINITE;
		if (tall.blinks()) {
			clock_ns elapsed = monotonic_ns() - since;
			uint64_t now_frame = shown_frame + (uint64_t)(elapsed / VGA_FRAME_NS);
			uint64_t next = picture_next_phase(now_frame);
			timeout = (DWORD)(((int64_t)(next - shown_frame) * VGA_FRAME_NS - elapsed) / 1000000) + 1;
		}
		MsgWaitForMultipleObjects(1, &wake, FALSE, timeout, QS_ALLINPUT);
		if (tall.blinks()) {
			uint64_t now_frame = shown_frame + (uint64_t)((monotonic_ns() - since) / VGA_FRAME_NS);
			picture_change change = tall.update_frame(*font, now_frame);
			if (change != PICTURE_SAME) {
				grown_take(view, tall, change);
				present(false);
			}
		}
	}
	value = keys.front();
	keys.pop_front();
	return true;
}

void window::on_key(WPARAM wparam, LPARAM lparam)
{
	windows_key_press press;
	press.scan = (unsigned)(lparam >> 16) & 0x1FF;
	press.virtual_key = (unsigned)wparam;
	press.modifiers = (GetKeyState(VK_SHIFT) < 0 ? PC_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? PC_CTRL : 0) |
			  (GetKeyState(VK_MENU) < 0 ? PC_ALT : 0);
	press.num_lock = GetKeyState(VK_NUMLOCK) & 1;
	// Alt+F4 closes the window, as everywhere on Windows.
	if (wparam == VK_F4 && (press.modifiers & PC_ALT)) {
		break_request(EXIT_BREAK);
		return;
	}
	pc_key key = windows_key_meaning(press);
	if (key.brk)
		break_request(EXIT_BREAK);
	if (key.full_screen && !(lparam & (1 << 30)))
		toggle_full_screen();
	keys.insert(keys.end(), key.values, key.values + key.count);
}

// Covers the monitor the window is on with no border, or gives back the window as it was.
void window::toggle_full_screen()
{
	if (!full_screen) {
		MONITORINFO monitor = {};
		monitor.cbSize = sizeof monitor;
		windowed.length = sizeof windowed;
		if (!GetWindowPlacement(hwnd, &windowed) ||
		    !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
			return;
		windowed_style = GetWindowLongPtrW(hwnd, GWL_STYLE);
		SetWindowLongPtrW(hwnd, GWL_STYLE, (windowed_style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
		const RECT &r = monitor.rcMonitor;
		SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
			     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
	} else {
		SetWindowLongPtrW(hwnd, GWL_STYLE, windowed_style);
		SetWindowPlacement(hwnd, &windowed);
		SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
			     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
	}
	full_screen = !full_screen;
	resized();
}

LRESULT window::on_message(HWND from, UINT message, WPARAM wparam, LPARAM lparam)
{
	switch (message) {
	case WM_CLOSE:
		// The close button is a keyboard break: the machine ends the run and close() destroys the window.
		break_request(EXIT_BREAK);
		return 0;
	case WM_DESTROY:
		// Destroyed from outside: nothing more is shown, and the run ends as by the close button.
		if (from == hwnd && !destroyed) {
			destroyed = true;
			break_request(EXIT_BREAK);
		}
		return 0;
	case WM_SIZE:
		if (from == hwnd && dc)
			resized();
		return 0;
	case WM_ERASEBKGND:
		return 1;
	case WM_GETMINMAXINFO: {
		// No smaller than half the picture's width at 4:3, as the window on X.
		RECT least = {0, 0, PICTURE_WIDTH / 2, PICTURE_WIDTH * 3 / 8};
		AdjustWindowRectEx(&least, (DWORD)GetWindowLongPtrW(from, GWL_STYLE), FALSE, 0);
		MINMAXINFO *limits = (MINMAXINFO *)lparam;
		limits->ptMinTrackSize.x = least.right - least.left;
		limits->ptMinTrackSize.y = least.bottom - least.top;
		return 0;
	}
	case WM_PAINT: {
		PAINTSTRUCT paint;
		HDC on = BeginPaint(from, &paint);
		if (from == hwnd) {
			paint_letterbox(on);
			present(true);
		}
		EndPaint(from, &paint);
		return 0;
	}
	case WM_KEYDOWN:
	case WM_SYSKEYDOWN:
		on_key(wparam, lparam);
		return 0;
	// Alt and F10 alone would open the window's menu, which takes the keys that follow.
	case WM_SYSKEYUP:
	case WM_SYSCHAR:
		return 0;
	case WM_CHAR: {
		uint32_t code_point = windows_char_code_point((uint16_t)wparam, pending_unit);
		uint8_t value = code_point ? windows_typed_key(code_point) : 0;
		if (value)
			keys.push_back(value);
		return 0;
	}
	}
	return DefWindowProcW(from, message, wparam, lparam);
}

}

frontend *window_frontend(const vga_font &font, bool asked)
{
	screen.font = &font;
	// Made now, hidden until the mode set: where it cannot be (no desktop, as
	// under wine without an X display), the next frontend is tried instead.
	return screen.create(asked) ? &screen : nullptr;
}
