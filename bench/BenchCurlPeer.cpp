// The benchmarks' FTP peer: libcurl, the library the program's FTP client uses, sending files over one
// connection the way the curl tool does (passive mode, EPSV, folders made as needed, the login from a netrc
// file), but with a wait loop that does not stall.
//
//     bench_curl_peer [--rename] NETRC LIST
//
// LIST has one file a line: the local path, a tab, the full ftp:// URL it goes to. With --rename each file
// goes up under a hidden name first (".NAME.part" beside it) and is renamed to its name on the same
// connection (RNFR, RNTO), the protocol steps the program's job runner takes. Exits 0 when every file was
// sent, else 1 with the reason on standard error; prints how often libcurl left a data connection unstarted
// (see below) on standard output.
//
// Why not the curl tool itself: libcurl 7.88.1 (Debian 12), when the server's reply to EPSV is already there
// as it sends the command (on loopback), reads it in the same call, sets the data connection up and returns
// without starting it, with no socket for its caller to wait on. The curl tool then waits its whole poll
// time-out of 1 s before the next call connects (curl -v --trace-time: "Connecting to ..." then, 1.00 s
// later, "Trying ..."; strace: a poll of the multi handle's wake-up descriptor alone, for 1000 ms, then the
// connect(); nothing goes on the wire meanwhile). That hit a third to a half of the files on a busy
// machine, so the tool's times said more about the machine's load than about FTP. The program's own wait
// loop polls for at most 20 ms there. This loop sees that libcurl waits on no socket and calls it again at
// once.
#include "platform/curl/CurlHandles.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string local, url;
};

struct FileCloser {
    void operator()(FILE* f) const noexcept { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

/// Runs the easy handle's transfer to its end in the multi handle; each time libcurl waited on no socket
/// counts in `unstarted`.
CURLcode transfer(CURLM* multi, CURL* easy, long* unstarted) {
    const CurlMultiAttachment attached(multi, easy);
    if (attached.code() != CURLM_OK)
        return CURLE_FAILED_INIT;
    int idle = 0; // calls in a row that left no socket to wait on
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running == 0)
            break;
        if (curlWaitsOnASocket(multi)) {
            idle = 0;
        } else {
            if (idle++ == 0)
                ++*unstarted;
            if (idle < 100)
                continue; // again at once: the call that follows starts the data connection
        }
        // libcurl shortens the wait to its own timers; a state of no socket that outlasts the retries
        // (none is known) is looked at again every millisecond.
        curl_multi_poll(multi, nullptr, 0, idle ? 1 : 1000, nullptr);
    }
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &queued))
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy)
            return m->data.result;
    return CURLE_FAILED_INIT;
}

} // namespace

int main(int argc, char** argv) {
    const bool rename = argc == 4 && std::string(argv[1]) == "--rename";
    if (argc != 3 && !rename) {
        fprintf(stderr, "usage: bench_curl_peer [--rename] NETRC LIST\n");
        return 2;
    }
    const char* const netrc = argv[argc - 2];
    const char* const listFile = argv[argc - 1];
    std::vector<Item> items;
    {
        std::ifstream list(listFile);
        std::string line;
        while (std::getline(list, line)) {
            const std::string::size_type tab = line.find('\t');
            if (tab != std::string::npos)
                items.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
        if (!list.eof() || items.empty()) {
            fprintf(stderr, "bench_curl_peer: no files in %s\n", listFile);
            return 1;
        }
    }
    curlGlobalInit();
    const CurlMulti multi = makeCurlMulti();
    const CurlEasy easy = makeCurlEasy();
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_REQUIRED));
    curl_easy_setopt(h, CURLOPT_NETRC_FILE, netrc);
    curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    long unstarted = 0;
    for (const Item& item : items) {
        const File f(fopen(item.local.c_str(), "rb"));
        if (!f || fseek(f.get(), 0, SEEK_END) != 0) {
            fprintf(stderr, "bench_curl_peer: cannot read %s\n", item.local.c_str());
            return 1;
        }
        const long size = ftell(f.get());
        rewind(f.get());
        CurlSlist renames;
        std::string url = item.url;
        if (rename) {
            const std::string::size_type slash = url.rfind('/');
            const std::string encoded = url.substr(slash + 1);
            int length = 0;
            char* decoded = curl_easy_unescape(h, encoded.c_str(), static_cast<int>(encoded.size()), &length);
            const std::string name(decoded ? decoded : "", decoded ? length : 0);
            curl_free(decoded);
            url = url.substr(0, slash + 1) + '.' + encoded + ".part";
            appendCurlSlist(renames, ("RNFR ." + name + ".part").c_str());
            appendCurlSlist(renames, ("RNTO " + name).c_str());
        }
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, renames.get());
        curl_easy_setopt(h, CURLOPT_READDATA, f.get());
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        error[0] = 0;
        const CURLcode c = transfer(multi.get(), h, &unstarted);
        if (c != CURLE_OK) {
            fprintf(stderr, "bench_curl_peer: %s -> %s: %s\n", item.local.c_str(), item.url.c_str(),
                    error[0] ? error : curl_easy_strerror(c));
            return 1;
        }
    }
    printf("%zu files sent; libcurl left a data connection unstarted %ld times\n", items.size(), unstarted);
    return 0;
}
