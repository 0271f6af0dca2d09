// Where the calls into the encoders run: on the caller's own stack when its
// limit is the usual one or larger, else on a thread of the video writer's own
// with a stack of a known size. libvpx alone takes more stack than a small limit
// (ulimit -s 64) leaves, and the threads the encoders start would get no more
// than that limit either. A thread costs a hand-over each frame, and the frame
// crossing to another core, so it is taken only where it is needed.
#ifndef QUORLA_HOST_ENCODER_THREAD_H
#define QUORLA_HOST_ENCODER_THREAD_H

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// The stack each thread of the encoders gets at least.
#define ENCODER_STACK_SIZE (8u << 20)

class encoder_thread {
public:
	// Ends the thread, once the job under way is done.
	~encoder_thread();
	// Starts the thread where the stack's limit is small; false, with the reason in
	// error, when it cannot start. Threads the encoders start for themselves from
	// then on get at least its stack too.
	bool start(std::string &error);
	// Starts job on the thread, once the job before it is done; without a thread, runs it.
	void post(std::function<void()> job);
	// Returns once the job under way, if any, is done.
	void wait();
	// Runs job on the thread and returns once it is done.
	void run(std::function<void()> job);

private:
	static void *loop(void *self);

	pthread_t thread;
	bool started = false;
	std::mutex lock;
	std::condition_variable changed;
	std::function<void()> job;   // the job under way or to run
	bool busy = false;           // job is yet to be done
	bool stopping = false;
};

#endif
