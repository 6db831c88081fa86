; Music and sound effects for the demo cartridge: a four-bar loop (C, Am, F, G) with the
; melody on square 1, an arpeggio on square 2, the bass on the triangle and drums on the
; noise channel, and a rising chirp on square 2 when the player presses A.
; Zero page $F0-$FF and RAM $0700-$07FF belong to the music. Every entry point uses A, X and
; Y without saving them.

.linecont +
.export music_init, music_tick, sound_effect

ROW_FRAMES   = 8        ; frames per row of the song
ROW_BYTES    = 4        ; square 1, square 2, triangle, drum
SONG_ROWS    = 32
HOLD         = 0        ; a note byte of 0 lets the channel's note go on
REST         = $FF      ; silences the channel until its next note
MELODY_PEAK  = 15       ; square 1 starts each note here and decays to MELODY_FLOOR
MELODY_FLOOR = 4
ARP_PEAK     = 8
ARP_FLOOR    = 2
DRUM_DECAY   = 2        ; noise level lost per frame
EFFECT_FRAMES = 14
EFFECT_PERIOD = 254     ; the chirp starts near 440 Hz and rises by
EFFECT_RISE   = 14      ; this much period per frame

SQUARE1  = $4000
SQUARE2  = $4004
TRIANGLE = $4008
NOISE    = $400C

.segment "MUSIC_ZP"
frame_wait:    .res 1   ; frames left in the current row
row:           .res 1   ; offset of the current row in song
melody_volume: .res 1
arp_volume:    .res 1
bass_on:       .res 1   ; non-zero while the triangle sounds
drum_volume:   .res 1
effect_frames: .res 1   ; frames left of the sound effect, 0 when none plays
effect_period: .res 1

.segment "CODE"

; Called once at start, before rendering is switched on.
music_init:
    lda #$0F            ; squares, triangle and noise on
    sta $4015
    lda #$08            ; no sweep; the negate bit keeps low notes from the sweep's mute
    sta SQUARE1+1
    sta SQUARE2+1
    lda #$30            ; squares and noise at level 0, lengths halted
    sta SQUARE1
    sta SQUARE2
    sta NOISE
    lda #$80            ; triangle held at linear 0: silent
    sta TRIANGLE
    lda #0
    sta row
    sta melody_volume
    sta arp_volume
    sta bass_on
    sta drum_volume
    sta effect_frames
    lda #1              ; the first tick starts row 0
    sta frame_wait
    rts

; Called once per frame from the NMI handler: a new row every ROW_FRAMES frames, and the
; volume envelopes every frame.
music_tick:
    dec frame_wait
    bne envelopes
    lda #ROW_FRAMES
    sta frame_wait
    jsr start_row
envelopes:
    lda melody_volume
    cmp #MELODY_FLOOR+1
    bcc :+
    dec melody_volume
:   lda melody_volume
    ora #$B0            ; duty 50%, length halted
    sta SQUARE1

    lda effect_frames
    beq :+
    jsr effect_step
    jmp bass
:   lda arp_volume
    cmp #ARP_FLOOR+1
    bcc :+
    dec arp_volume
:   lda arp_volume
    ora #$F0            ; duty 25%, length halted
    sta SQUARE2

bass:
    lda #$80            ; linear 0: silent
    ldx bass_on
    beq :+
    lda #$FF            ; held with the longest linear count, renewed every frame
:   sta TRIANGLE

    lda drum_volume
    sec
    sbc #DRUM_DECAY
    bcs :+
    lda #0
:   sta drum_volume
    ora #$20            ; level from bits 0-3, length halted
    sta NOISE
    rts

; Reads one row of the song and starts its notes and drum.
start_row:
    ldy row
    lda song,y
    beq arpeggio
    ldx #SQUARE1-SQUARE1
    jsr start_note
    sta melody_volume
    beq arpeggio
    lda #MELODY_PEAK
    sta melody_volume

arpeggio:
    lda effect_frames   ; the sound effect has square 2 to itself
    bne bass_note
    ldy row
    lda song+1,y
    beq bass_note
    ldx #SQUARE2-SQUARE1
    jsr start_note
    sta arp_volume
    beq bass_note
    lda #ARP_PEAK
    sta arp_volume

bass_note:
    ldy row
    lda song+2,y
    beq drum
    ldx #TRIANGLE-SQUARE1
    jsr start_note
    sta bass_on

drum:
    ldy row
    ldx song+3,y
    beq next_row
    lda drum_period-1,x
    sta NOISE+2
    lda #$08            ; the noise sounds only while its length is non-zero
    sta NOISE+3
    lda drum_level-1,x
    sta drum_volume

next_row:
    lda row
    clc
    adc #ROW_BYTES
    cmp #SONG_ROWS*ROW_BYTES
    bcc :+
    lda #0
:   sta row
    rts

; A: a note number or REST; X: offset of the channel's first register from $4000.
; Sets the channel's period for a note. Returns A = 0 (Z set) for a rest, non-zero for a note.
start_note:
    cmp #REST
    bne :+
    lda #0
    rts
:   tay
    lda period_low-1,y
    sta SQUARE1+2,x
    lda period_high-1,y
    sta SQUARE1+3,x
    lda #1
    rts

; Called when the player presses A: a short rising chirp on square 2.
sound_effect:
    lda #EFFECT_PERIOD
    sta effect_period
    lda #EFFECT_FRAMES  ; set last: this starts the effect
    sta effect_frames
    rts

; One frame of the chirp: louder at its start, a little higher every frame.
effect_step:
    lda effect_frames
    ora #$B0
    sta SQUARE2
    lda effect_period
    sta SQUARE2+2
    lda #0
    sta SQUARE2+3
    lda effect_period
    sec
    sbc #EFFECT_RISE
    sta effect_period
    dec effect_frames
    bne :+
    lda #$30            ; done: square 2 waits for its next note
    sta SQUARE2
    lda #0
    sta arp_volume
:   rts

.segment "RODATA"

; Timer periods from E2 to C6, 1789773 / (16 x frequency) - 1; note n is entry n - 1.
; On the triangle the same period sounds an octave lower.
.define PERIODS 1356, 1280, 1208, 1140, 1076, 1016, 959, 905, 854, 806, 761, 718, 678, 640, \
    604, 570, 538, 507, 479, 452, 427, 403, 380, 359, 338, 319, 301, 284, 268, 253, 239, 225, \
    213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 112, 106
period_low:  .lobytes PERIODS
period_high: .hibytes PERIODS

E3 = 13
F3 = 14
G3 = 16
A3 = 18
B3 = 20
C4 = 21
D4 = 23
E4 = 25
G4 = 28
A4 = 30
B4 = 32
C5 = 33
D5 = 35
E5 = 37
F5 = 38
G5 = 40
A5 = 42

KICK  = 1
SNARE = 2
HAT   = 3
drum_period: .byte 6, 2, $80    ; noise period index (bit 7: short mode)
drum_level:  .byte 15, 12, 6

; Rows of square 1 (melody), square 2 (arpeggio), triangle (bass, an octave below its
; name) and drum.
song:
    ; C
    .byte E5,   C4, C4,   KICK
    .byte HOLD, E4, HOLD, HAT
    .byte G5,   G4, HOLD, SNARE
    .byte HOLD, E4, HOLD, HAT
    .byte E5,   C4, G3,   KICK
    .byte D5,   E4, HOLD, HAT
    .byte C5,   G4, HOLD, SNARE
    .byte HOLD, E4, HOLD, HAT
    ; Am
    .byte A4,   A3, A3,   KICK
    .byte HOLD, C4, HOLD, HAT
    .byte C5,   E4, HOLD, SNARE
    .byte HOLD, C4, HOLD, HAT
    .byte E5,   A3, E3,   KICK
    .byte HOLD, C4, HOLD, HAT
    .byte D5,   E4, HOLD, SNARE
    .byte C5,   C4, HOLD, HAT
    ; F
    .byte F5,   F3, F3,   KICK
    .byte HOLD, A3, HOLD, HAT
    .byte A5,   C4, HOLD, SNARE
    .byte HOLD, A3, HOLD, HAT
    .byte G5,   F3, C4,   KICK
    .byte F5,   A3, HOLD, HAT
    .byte E5,   C4, HOLD, SNARE
    .byte HOLD, A3, REST, HAT
    ; G
    .byte D5,   G3, G3,   KICK
    .byte HOLD, B3, HOLD, HAT
    .byte G5,   D4, HOLD, SNARE
    .byte HOLD, B3, HOLD, HAT
    .byte F5,   G3, D4,   KICK
    .byte D5,   B3, HOLD, SNARE
    .byte B4,   D4, B3,   SNARE
    .byte REST, B3, HOLD, SNARE
