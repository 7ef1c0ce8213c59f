/* libvesk-pqc: the private-key format numbers that the ML-KEM and ML-DSA key files share. Each
   family's header names them again with its own prefix (VESK_KEM_KEY_FORMAT_SEED, ...). */
#ifndef VESK_KEY_FORMAT_H
#define VESK_KEY_FORMAT_H

#define VESK_KEY_FORMAT_BOTH 1         /* seed and expanded key (the both choice) */
#define VESK_KEY_FORMAT_SEED 4         /* the seed choice: [0] OCTET STRING seed */
#define VESK_KEY_FORMAT_EXPANDED_KEY 5 /* the expandedKey choice: OCTET STRING key */

#endif /* VESK_KEY_FORMAT_H */
