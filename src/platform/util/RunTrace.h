#pragma once

/// The run's timing trace, for measuring where a publication spends its time. Off unless the environment
/// variable EM_TAVELIN_TRACE names a file; then every mark appends one line to it:
///   <monotonic seconds> TAB <process id> TAB <peak resident size, KiB> TAB <event>
/// The seconds are CLOCK_MONOTONIC's, so a script that started the process can set them beside its own.
/// Events are "begin <step>", "end <step>" or a plain name. Off, a mark costs one test of a flag; on, a
/// file that cannot be written loses the line, never the run.
namespace runtrace {

constexpr const char* Variable = "EM_TAVELIN_TRACE";

/// Whether the trace is being written.
bool enabled() noexcept;
/// Appends one line with the event as given.
void mark(const char* event) noexcept;
/// Appends "begin <step>" / "end <step>". A null event or step writes nothing.
void begin(const char* step) noexcept;
void end(const char* step) noexcept;

/// "begin <step>" now and "end <step>" when the scope is left, however it is left.
class Span {
public:
    explicit Span(const char* step) noexcept : m_step(step) { begin(m_step); }
    ~Span() { end(m_step); }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    const char* m_step;
};

} // namespace runtrace
