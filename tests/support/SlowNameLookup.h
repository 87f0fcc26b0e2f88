#pragma once

#include <QString>
#include <chrono>

/// Name lookups made slow on purpose, as a broken name server makes them. An executable that uses this class
/// gets getaddrinfo from its file, in place of the C library's, for every caller (libcurl's lookup thread
/// included): a name that ends in ".slow-lookup.test" resolves to 127.0.0.1 once the delay set here has passed;
/// every other name goes to the C library as before.
///
/// One object at a time. Its end lets every slow lookup still waiting end at once, so no lookup a test gave up
/// outlives the test by long.
class SlowNameLookup {
public:
    explicit SlowNameLookup(std::chrono::milliseconds delay);
    ~SlowNameLookup();
    SlowNameLookup(const SlowNameLookup&) = delete;
    SlowNameLookup& operator=(const SlowNameLookup&) = delete;

    /// Sets the delay of the lookups that start from now on.
    void setDelay(std::chrono::milliseconds delay);
    /// A name whose lookup is slow: "<label>.slow-lookup.test".
    static QString host(const QString& label = QStringLiteral("server"));
    /// The slow lookups started since this object was made: none means the lookup did not come here.
    int started() const;
};
