/* ChatDesk_gm: the demo's customer-service desk, the library the client
 * loads from its own folder for its VIP chat. An operator replaces it by
 * their own; this one puts the demo site's chat page in front of the player.
 *
 *   init      remembers the customer-service server ("host:port") and the
 *             player's fields, and arms one waiting message from an agent:
 *             some seconds later the registered function gets the chat
 *             page's address for the player (f4 the name, f1 the uid), on a
 *             thread of the desk's. A later init replaces the fields and
 *             the message still waiting.
 *   ongetlok  registers the function told about a waiting message
 *   setacc    the client's account check: always go on
 *   setlnk    the chat page's address for a player
 *
 * Texts coming in are the client's ANSI code page (GBK) bytes, passed on
 * untouched; the addresses going out are ASCII, so also UTF-8.
 *
 * Environment:
 *   LV_CHATDESK_DELAY_MS  milliseconds from init to the waiting message
 *                         (default 8000)
 *   LV_CHATDESK_LOG       a file to which every call is appended as a line:
 *                         the name, then each argument, tab-separated. Bytes
 *                         from '!' to '~' and the space stand as they are, a
 *                         backslash as "\\", every other byte as "\xHH"
 *                         (lower-case hex), and a null pointer as "\N";
 *                         ongetlok's function stands as "set". The waiting
 *                         message adds "callback\t<address>\t<result>".
 */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200809L /* nanosleep */
#endif
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#define DESK_EXPORT /* chatdesk.def names the exports */
#define DESK_STDCALL __stdcall
#else
#include <pthread.h>
#include <time.h>
#define DESK_EXPORT __attribute__((visibility("default")))
#define DESK_STDCALL
#endif

#define DEFAULT_DELAY_MS 8000
#define FIELD_COUNT 6 /* f1 .. f6 */

typedef int(DESK_STDCALL* message_callback)(const char* utf8_address);

/* --- State, behind one lock --------------------------------------------- */

#ifdef _WIN32
static SRWLOCK lock = SRWLOCK_INIT;
static void take(void) { AcquireSRWLockExclusive(&lock); }
static void give(void) { ReleaseSRWLockExclusive(&lock); }
#else
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static void take(void) { pthread_mutex_lock(&lock); }
static void give(void) { pthread_mutex_unlock(&lock); }
#endif

static char* server_host;         /* "host:port"; null before init */
static char* fields[FIELD_COUNT]; /* f1 .. f6 of the latest init */
static message_callback callback;
static unsigned long generation;  /* counts inits: only the latest one's message arrives */
static char* last_link;           /* setlnk's answer, kept until its next call */

static char* copy(const char* text) {
  if (!text) text = "";
  size_t size = strlen(text) + 1;
  char* result = malloc(size);
  if (result) memcpy(result, text, size);
  return result;
}

static void replace(char** slot, const char* text) {
  free(*slot);
  *slot = copy(text);
}

/* --- Environment ---------------------------------------------------------- */

#ifdef _WIN32
/* The process's environment as the system keeps it: the C runtime's copy
 * misses what the program sets after it started. */
static wchar_t* environment(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, NULL, 0);
  if (size == 0) return NULL;
  wchar_t* value = malloc(size * sizeof(wchar_t));
  if (value && GetEnvironmentVariableW(name, value, size) + 1 != size) {
    free(value);
    value = NULL;
  }
  return value;
}

static unsigned long delay_ms(void) {
  wchar_t* value = environment(L"LV_CHATDESK_DELAY_MS");
  unsigned long result = DEFAULT_DELAY_MS;
  if (value) {
    wchar_t* end;
    unsigned long parsed = wcstoul(value, &end, 10);
    if (*value && !*end) result = parsed;
    free(value);
  }
  return result;
}

static FILE* open_log(void) {
  wchar_t* path = environment(L"LV_CHATDESK_LOG");
  FILE* file = path && *path ? _wfopen(path, L"ab") : NULL;
  free(path);
  return file;
}
#else
static unsigned long delay_ms(void) {
  const char* value = getenv("LV_CHATDESK_DELAY_MS");
  if (!value || !*value) return DEFAULT_DELAY_MS;
  char* end;
  unsigned long parsed = strtoul(value, &end, 10);
  return *end ? DEFAULT_DELAY_MS : parsed;
}

static FILE* open_log(void) {
  const char* path = getenv("LV_CHATDESK_LOG");
  return path && *path ? fopen(path, "ab") : NULL;
}
#endif

/* --- The call log ----------------------------------------------------------- */

/* A growing text, for a log line or an address. */
typedef struct {
  char* text;
  size_t length, capacity;
  int failed;
} buffer;

static void put(buffer* b, const char* bytes, size_t count) {
  if (b->failed) return;
  if (b->length + count + 1 > b->capacity) {
    size_t capacity = (b->length + count + 1) * 2;
    char* grown = realloc(b->text, capacity);
    if (!grown) {
      b->failed = 1;
      return;
    }
    b->text = grown;
    b->capacity = capacity;
  }
  memcpy(b->text + b->length, bytes, count);
  b->length += count;
  b->text[b->length] = '\0';
}

static void put_text(buffer* b, const char* text) { put(b, text, strlen(text)); }

static void put_escaped(buffer* b, const char* text) {
  static const char hex[] = "0123456789abcdef";
  if (!text) {
    put_text(b, "\\N");
    return;
  }
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    if (*p == '\\') {
      put_text(b, "\\\\");
    } else if (*p >= ' ' && *p <= '~') {
      put(b, (const char*)p, 1);
    } else {
      char escape[4] = {'\\', 'x', hex[*p >> 4], hex[*p & 15]};
      put(b, escape, 4);
    }
  }
}

/* One line: the name and `count` arguments. Written with one call to an
 * append-only file under the lock, so lines of concurrent calls stay whole. */
static void log_call(const char* name, int count, ...) {
  FILE* file = open_log();
  if (!file) return;
  buffer line = {0};
  put_text(&line, name);
  va_list arguments;
  va_start(arguments, count);
  for (int i = 0; i < count; ++i) {
    put_text(&line, "\t");
    put_escaped(&line, va_arg(arguments, const char*));
  }
  va_end(arguments);
  put_text(&line, "\n");
  if (!line.failed) {
    take();
    fwrite(line.text, 1, line.length, file);
    fflush(file);
    give();
  }
  fclose(file);
  free(line.text);
}

/* --- The chat page's address ------------------------------------------------- */

static void put_percent_encoded(buffer* b, const char* text) {
  static const char hex[] = "0123456789ABCDEF";
  for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; ++p) {
    int unreserved = (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
                     *p == '-' || *p == '.' || *p == '_' || *p == '~';
    if (unreserved) {
      put(b, (const char*)p, 1);
    } else {
      char escape[3] = {'%', hex[*p >> 4], hex[*p & 15]};
      put(b, escape, 3);
    }
  }
}

/* "http://<host>/kefu/chat/?name=<name>&uid=<uid>&enc=gbk": the name and
 * uid are GBK bytes, which the page decodes as such. Null when out of
 * memory; the caller frees it. */
static char* chat_link(const char* host, const char* name, const char* uid) {
  buffer b = {0};
  put_text(&b, "http://");
  put_text(&b, host);
  put_text(&b, "/kefu/chat/?name=");
  put_percent_encoded(&b, name);
  put_text(&b, "&uid=");
  put_percent_encoded(&b, uid);
  put_text(&b, "&enc=gbk");
  if (b.failed) {
    free(b.text);
    return NULL;
  }
  return b.text;
}

/* --- The waiting message --------------------------------------------------------- */

enum { F1, F4, F2, F5, F3, F6 }; /* init's order of the fields */

static void deliver(unsigned long armed_by) {
  char* address = NULL;
  message_callback notify = NULL;
  take();
  if (armed_by == generation && callback && server_host) {
    notify = callback;
    address = chat_link(server_host, fields[F4], fields[F1]);
  }
  give();
  /* Called without the lock: the client may call the desk back from it. */
  if (notify && address) {
    char result[16];
    snprintf(result, sizeof result, "%d", notify(address));
    log_call("callback", 2, address, result);
  }
  free(address);
}

#ifdef _WIN32
static DWORD WINAPI agent_thread(LPVOID argument) {
  Sleep(delay_ms());
  deliver((unsigned long)(ULONG_PTR)argument);
  return 0;
}

static void arm_message(unsigned long armed_by) {
  /* The thread runs this library's code after init has returned: the
   * library stays loaded until the process ends. */
  HMODULE self;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     (LPCWSTR)(void*)&agent_thread, &self);
  HANDLE thread = CreateThread(NULL, 0, agent_thread, (LPVOID)(ULONG_PTR)armed_by, 0, NULL);
  if (thread) CloseHandle(thread); /* detached: nobody waits for it */
}
#else
static void* agent_thread(void* argument) {
  unsigned long ms = delay_ms();
  struct timespec pause = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
  deliver((unsigned long)(uintptr_t)argument);
  return NULL;
}

/* The library is linked with -z nodelete: the thread's code stays loaded. */
static void arm_message(unsigned long armed_by) {
  pthread_t thread;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_create(&thread, &attributes, agent_thread, (void*)(uintptr_t)armed_by);
  pthread_attr_destroy(&attributes);
}
#endif

/* --- The exports ---------------------------------------------------------------- */

DESK_EXPORT int init(const char* server, const char* a, const char* b, const char* f1, const char* f4,
                     const char* f2, const char* f5, const char* f3, const char* f6, const char* kind) {
  log_call("init", 10, server, a, b, f1, f4, f2, f5, f3, f6, kind);
  const char* given[FIELD_COUNT] = {[F1] = f1, [F4] = f4, [F2] = f2, [F5] = f5, [F3] = f3, [F6] = f6};
  take();
  replace(&server_host, server);
  for (int i = 0; i < FIELD_COUNT; ++i) replace(&fields[i], given[i]);
  unsigned long armed_by = ++generation;
  give();
  arm_message(armed_by);
  return 1;
}

DESK_EXPORT void DESK_STDCALL ongetlok(message_callback notify) {
  log_call("ongetlok", 1, notify ? "set" : NULL);
  take();
  callback = notify;
  give();
}

DESK_EXPORT int setacc(const char* a, const char* b, const char* label, const char* f1) {
  log_call("setacc", 4, a, b, label, f1);
  return 1;
}

/* Before any init there is no server to send the player to: "". */
DESK_EXPORT const char* setlnk(const char* a, const char* b, const char* f0, const char* label, const char* f1) {
  log_call("setlnk", 5, a, b, f0, label, f1);
  take();
  free(last_link);
  last_link = server_host ? chat_link(server_host, f0, f1) : NULL;
  const char* result = last_link ? last_link : "";
  give();
  return result;
}
