/* The least a console command can be: a process that connects to a program's socket, asks
 * one question (a ping frame), reads the answer and exits. The floor of a whole console
 * command in bench_window.
 *
 *     bench_minimal_client SOCKET_PATH */
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2 || strlen(argv[1]) >= sizeof(((struct sockaddr_un*)0)->sun_path)) return 2;
    struct sockaddr_un a;
    memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, argv[1]);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&a, sizeof a) != 0) return 1;
    /* magic "TSRO", version 1, kind 1 (ping), no payload */
    const uint32_t magic = 0x4F525354;
    const uint16_t version = 1, kind = 1;
    const uint32_t length = 0;
    unsigned char frame[12];
    memcpy(frame, &magic, 4);
    memcpy(frame + 4, &version, 2);
    memcpy(frame + 6, &kind, 2);
    memcpy(frame + 8, &length, 4);
    if (write(fd, frame, sizeof frame) != (ssize_t)sizeof frame) return 1;
    unsigned char reply[16];
    size_t have = 0;
    while (have < sizeof reply) {
        ssize_t got = read(fd, reply + have, sizeof reply - have);
        if (got <= 0) return 1;
        have += (size_t)got;
    }
    close(fd);
    return 0;
}
