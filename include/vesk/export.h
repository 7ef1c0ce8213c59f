/* Export and linkage macros shared by the public headers of libvesk-pqc. */
#ifndef VESK_EXPORT_H
#define VESK_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define VESK_API __attribute__((visibility("default")))
#else
#define VESK_API
#endif

#ifdef __cplusplus
#define VESK_BEGIN_DECLS extern "C" {
#define VESK_END_DECLS }
#else
#define VESK_BEGIN_DECLS
#define VESK_END_DECLS
#endif

#endif /* VESK_EXPORT_H */
