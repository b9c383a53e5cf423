/* The smallest C program that does quorvel's work on its success path,
 * through the same C library: open the year file, read its four bytes,
 * close it, read the time, set the date with the year from the file (the
 * time of day kept), and write the screen text in one write. It prints the
 * same bytes as quorvel with its output redirected. bench/run.sh builds it
 * (cc -O2) and runs it, as it runs quorvel, only inside a user namespace
 * with the virtual clock preloaded; without that clock it refuses to run, so
 * that a run by hand as root never sets the machine's real clock. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define E "\xc3\xa9"

int main(void) {
    const char* preload = getenv("LD_PRELOAD");
    if (!preload || !strstr(preload, "libvclock")) {
        static const char why[] =
            "ref_quorvel: only with the virtual clock preloaded (bench/run.sh)\n";
        if (write(2, why, sizeof why - 1) < 0) return 255;
        return 255;
    }
    char year[4];
    int fd = open("zovez.txt", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 255;
    if (read(fd, year, 4) != 4) return 255;
    close(fd);
    int y = (year[0] - '0') * 1000 + (year[1] - '0') * 100 + (year[2] - '0') * 10 + year[3] - '0';
    struct timespec now;
    struct tm local;
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
    int month = local.tm_mon + 1, day = local.tm_mday, was = local.tm_year + 1900;
    local.tm_year = y - 1900;
    local.tm_isdst = -1;
    struct timespec target = {mktime(&local), now.tv_nsec};
    if (clock_settime(CLOCK_REALTIME, &target) != 0) return 255;
    char text[512];
    int n = snprintf(text, sizeof text,
                     "\n\n--=={ Quorvel 1.1 }==--\n\n"
                     "Correction de l'ann" E
                     "e de l'horloge syst\xc3\xa8me\n\n"
                     "Les dates indiqu" E
                     "es dans ce programme sont sous la forme mm-jj-aaaa\n\n"
                     "Date indiqu" E
                     "e par votre ordinateur:  %02d-%02d-%04d\n"
                     "La date corrig" E
                     "e est:  %02d-%02d-%04d\n\n"
                     "Si l'ann" E "e est incorrecte, ex" E
                     "cutez le programme ZOVEZ.EXE\n"
                     "Pour corriger le jour et le mois, il suffit de taper DATE \xc3\xa0 l'invite "
                     "MS-DOS\n\n\n",
                     month, day, was, month, day, y);
    return write(1, text, (size_t)n) == n ? 0 : 255;
}
