/* The smallest C program that does zovez's work with an answer that comes
 * from a file, through the same C library: ask the question, read the
 * answer, write its four bytes to the year file, and start the reference
 * quorvel (ref_quorvel, in this program's own folder) with posix_spawn,
 * waiting for it. It prints the same bytes as zovez with its input and
 * output redirected. */
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static const char question[] =
    "\nEn quelle ann\xc3\xa9"
    "e sommes-nous? ";

int main(int argc, char** argv) {
    (void)argc;
    char answer[64], line[8], quorvel[4096];
    if (write(1, question, sizeof question - 1) < 0) return 255;
    ssize_t n = read(0, answer, sizeof answer);
    if (n < 4) return 255;
    memcpy(line, answer, 4);
    memcpy(line + 4, "\n", 1);
    if (write(1, line, 5) != 5) return 255;
    int fd = open("zovez.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 || write(fd, answer, 4) != 4) return 255;
    close(fd);
    const char* slash = strrchr(argv[0], '/');
    size_t folder = slash ? (size_t)(slash - argv[0] + 1) : 0;
    if (folder + sizeof "ref_quorvel" > sizeof quorvel) return 255;
    memcpy(quorvel, argv[0], folder);
    memcpy(quorvel + folder, "ref_quorvel", sizeof "ref_quorvel");
    char* args[] = {quorvel, NULL};
    pid_t pid;
    int status;
    if (posix_spawn(&pid, quorvel, NULL, NULL, args, environ) != 0) return 255;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 255;
    return WEXITSTATUS(status);
}
