// A slow link between a program and the terminal this runs in, as SSH over
// a slow network is: the program runs on a pseudo-terminal of its own; what
// it writes reaches the terminal no faster than RATE bytes a second and
// DELAY_MS late, and what the terminal sends (keys, answers) reaches the
// program DELAY_MS late. The link's buffer has no bound, as sshd's and the
// network's together have none a program can see. The window size (with
// its pixels) is passed on as it changes.
//
// On the way it times each frame of the picture in pixels (a sixel image's
// start, or a kitty placement): its lag is how long after the program wrote
// it the terminal got it. At the end it writes to LOG:
//   frames=N seconds=S frames_per_second=F lag_ms_max=M lag_ms_mean=A largest_frame_bytes=B
// counting from the first frame on, and ends with the program's status.
//
// Usage: slow_link RATE DELAY_MS LOG PROGRAM [ARGUMENT]...
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

struct chunk {
	int64_t at_ns;   // when it was read
	size_t length, sent;
	struct chunk *next;
	unsigned char bytes[];
};

struct queue {
	struct chunk *head, *tail;
	size_t bytes;
};

static volatile sig_atomic_t resized;

static void on_winch(int signal_number)
{
	(void)signal_number;
	resized = 1;
}

static int64_t now_ns(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void push(struct queue *q, const unsigned char *bytes, size_t length, int64_t at)
{
	struct chunk *c = malloc(sizeof *c + length);
	if (!c)
		abort();
	c->at_ns = at;
	c->length = length;
	c->sent = 0;
	c->next = NULL;
	memcpy(c->bytes, bytes, length);
	if (q->tail)
		q->tail->next = c;
	else
		q->head = c;
	q->tail = c;
	q->bytes += length;
}

static void pop(struct queue *q)
{
	struct chunk *c = q->head;
	q->head = c->next;
	if (!q->head)
		q->tail = NULL;
	q->bytes -= c->length;
	free(c);
}

// Frame markers (a sixel image, opaque or not, and a kitty placement) and what is known of the frames seen so far.
static const char *const markers[] = {"\033P0;0;0q", "\033P0;1;0q", "a=p,"};
#define MARKERS (sizeof markers / sizeof markers[0])
static size_t matched[MARKERS];
static unsigned long frames;
static int64_t first_frame_ns, last_frame_ns;
static double lag_sum_ms, lag_max_ms;
static size_t frame_bytes, largest_frame;

// Looks for frame markers in bytes delivered now, each written by the program at written_ns.
static void watch(const unsigned char *bytes, size_t length, int64_t written_ns, int64_t now)
{
	for (size_t i = 0; i < length; i++) {
		frame_bytes++;
		for (size_t m = 0; m < MARKERS; m++) {
			const char *marker = markers[m];
			if (bytes[i] == (unsigned char)marker[matched[m]])
				matched[m]++;
			else
				matched[m] = bytes[i] == (unsigned char)marker[0] ? 1 : 0;
			if (marker[matched[m]] != 0)
				continue;
			matched[m] = 0;
			double lag = (double)(now - written_ns) / 1e6;
			if (frames == 0)
				first_frame_ns = now;
			else if (frame_bytes > largest_frame)
				largest_frame = frame_bytes;
			frame_bytes = 0;
			last_frame_ns = now;
			frames++;
			lag_sum_ms += lag;
			if (lag > lag_max_ms)
				lag_max_ms = lag;
		}
	}
}

static void pass_window_size(int master)
{
	struct winsize size;
	if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0)
		ioctl(master, TIOCSWINSZ, &size);
}

int main(int argc, char **argv)
{
	if (argc < 5) {
		fprintf(stderr, "usage: slow_link RATE DELAY_MS LOG PROGRAM [ARGUMENT]...\n");
		return 2;
	}
	double rate = atof(argv[1]);
	int64_t delay = (int64_t)(atof(argv[2]) * 1e6);
	const char *log_name = argv[3];

	int master = posix_openpt(O_RDWR | O_NOCTTY);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		return 2;
	pass_window_size(master);
	struct termios shell;
	int have_shell = tcgetattr(STDIN_FILENO, &shell) == 0;
	pid_t child = fork();
	if (child == 0) {
		setsid();
		int slave = open(ptsname(master), O_RDWR);
		if (slave < 0)
			_exit(127);
		ioctl(slave, TIOCSCTTY, 0);
		if (have_shell)
			tcsetattr(slave, TCSANOW, &shell);
		dup2(slave, 0);
		dup2(slave, 1);
		dup2(slave, 2);
		if (slave > 2)
			close(slave);
		close(master);
		execvp(argv[4], argv + 4);
		_exit(127);
	}
	// This end passes every byte as it is: the program's terminal does the rest.
	if (have_shell) {
		struct termios raw = shell;
		cfmakeraw(&raw);
		tcsetattr(STDIN_FILENO, TCSANOW, &raw);
	}
	struct sigaction action = {0};
	action.sa_handler = on_winch;
	sigaction(SIGWINCH, &action, NULL);
	fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);

	struct queue out = {0}, in = {0};   // to the terminal, to the program
	double allowance = 0;               // bytes the link may send now
	int64_t last = now_ns();
	int program_open = 1;
	unsigned char buffer[65536];
	while (program_open || out.head) {
		int64_t now = now_ns();
		if (resized) {
			resized = 0;
			pass_window_size(master);
		}
		allowance += (double)(now - last) / 1e9 * rate;
		// The link's own buffer holds little: a burst is at most a few milliseconds of its rate.
		double burst = rate / 200 > 1024 ? rate / 200 : 1024;
		if (allowance > burst)
			allowance = burst;
		last = now;
		while (out.head && out.head->at_ns + delay <= now && allowance >= 1) {
			struct chunk *c = out.head;
			size_t want = c->length - c->sent;
			if (want > (size_t)allowance)
				want = (size_t)allowance;
			ssize_t put = write(STDOUT_FILENO, c->bytes + c->sent, want);
			if (put <= 0)
				break;
			watch(c->bytes + c->sent, (size_t)put, c->at_ns, now);
			c->sent += (size_t)put;
			allowance -= (double)put;
			if (c->sent == c->length)
				pop(&out);
		}
		while (in.head && in.head->at_ns + delay <= now) {
			struct chunk *c = in.head;
			ssize_t put = write(master, c->bytes + c->sent, c->length - c->sent);
			if (put <= 0)
				break;
			c->sent += (size_t)put;
			if (c->sent == c->length)
				pop(&in);
		}

		// Wake for the next byte due, or for input.
		int64_t next = -1;
		if (out.head)
			next = out.head->at_ns + delay > now ? out.head->at_ns + delay - now : 1000000;
		if (in.head && (next < 0 || in.head->at_ns + delay - now < next))
			next = in.head->at_ns + delay - now;
		int timeout = next < 0 ? 100 : (int)(next / 1000000) + 1;
		struct pollfd want[2] = {{master, program_open ? POLLIN : 0, 0}, {STDIN_FILENO, POLLIN, 0}};
		if (poll(want, 2, timeout) < 0 && errno != EINTR)
			break;
		now = now_ns();
		if (program_open && (want[0].revents & (POLLIN | POLLHUP | POLLERR))) {
			ssize_t got = read(master, buffer, sizeof buffer);
			if (got > 0)
				push(&out, buffer, (size_t)got, now);
			else if (got < 0 && errno != EINTR && errno != EAGAIN)
				program_open = 0;   // EIO: the program and all it started have closed the terminal
		}
		if (want[1].revents & POLLIN) {
			ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
			if (got > 0)
				push(&in, buffer, (size_t)got, now);
		}
	}
	int status = 0;
	waitpid(child, &status, 0);
	if (have_shell)
		tcsetattr(STDIN_FILENO, TCSADRAIN, &shell);

	FILE *log = fopen(log_name, "w");
	if (log) {
		double seconds = frames > 1 ? (double)(last_frame_ns - first_frame_ns) / 1e9 : 0;
		fprintf(log,
			"frames=%lu seconds=%.2f frames_per_second=%.1f lag_ms_max=%.0f lag_ms_mean=%.0f largest_frame_bytes=%zu\n",
			frames, seconds, seconds > 0 ? (double)(frames - 1) / seconds : 0, lag_max_ms,
			frames ? lag_sum_ms / (double)frames : 0, largest_frame);
		fclose(log);
	}
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return WEXITSTATUS(status);
}
