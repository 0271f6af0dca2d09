/*
 * Hands jobs one at a time to a thread with a stack of known size, or runs them in the caller when
 * none was started. The lock guards the single job slot, and busy marks it taken from post until
 * the job returns. Callers and thread wait on the same condition variable, hence notify_all.
 */
#include "encoder_thread.h"

#include <string.h>
#include <sys/resource.h>

encoder_thread::~encoder_thread()
{
	if (!started)
		return;
	{
		std::unique_lock<std::mutex> hold(lock);
		changed.wait(hold, [this] { return !busy; });
		stopping = true;
	}
	changed.notify_all();
	pthread_join(thread, nullptr);
}

bool encoder_thread::start(std::string &error)
{
	struct rlimit limit;
	// A limit of 64 KiB is below the 8 MiB wanted, so a thread starts; with 8 MiB or more, started
	// stays false.
	if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
	    limit.rlim_cur >= ENCODER_STACK_SIZE)
		return true;
	// A thread made with no stack size of its own gets the limit of the main thread's,
	// which the encoders' threads would overflow as the main thread does.
	pthread_attr_t defaults;
	if (pthread_getattr_default_np(&defaults) == 0) {
		if (pthread_attr_setstacksize(&defaults, ENCODER_STACK_SIZE) == 0)
			pthread_setattr_default_np(&defaults);
		pthread_attr_destroy(&defaults);
	}
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setstacksize(&attributes, ENCODER_STACK_SIZE);
	int code = pthread_create(&thread, &attributes, loop, this);
	pthread_attr_destroy(&attributes);
	if (code != 0) {
		error = std::string("cannot start a thread to encode with: ") + strerror(code);
		return false;
	}
	started = true;
	return true;
}

void encoder_thread::post(std::function<void()> work)
{
	if (!started)
		return work();
	std::unique_lock<std::mutex> hold(lock);
	changed.wait(hold, [this] { return !busy; });
	job = std::move(work);
	busy = true;
	changed.notify_all();
}

void encoder_thread::wait()
{
	if (!started)
		return;
	std::unique_lock<std::mutex> hold(lock);
	changed.wait(hold, [this] { return !busy; });
}

void encoder_thread::run(std::function<void()> work)
{
	post(std::move(work));
	wait();
}

void *encoder_thread::loop(void *self)
{
	auto *me = (encoder_thread *)self;
	std::unique_lock<std::mutex> hold(me->lock);
	for (;;) {
		me->changed.wait(hold, [me] { return me->busy || me->stopping; });
		if (!me->busy)
			return nullptr;
		// The job runs unlocked, while busy still keeps post from replacing it.
		hold.unlock();
		me->job();
		hold.lock();
		// What the job captured is released before any waiter goes on.
		me->job = nullptr;
		me->busy = false;
		me->changed.notify_all();
	}
}
