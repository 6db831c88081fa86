; busy.s: a cartridge that keeps every part of the machine working: a full background,
; eight sprites on one line, all five sound channels playing, and the CPU never idle
; (a checksum loop of loads, stores, arithmetic, indexed reads and subroutine calls).
.segment "HEADER"
    .byte "NES", $1A, 2, 1, $00, $00
    .res 8, 0

.segment "ZEROPAGE"
sum:     .res 1
counter: .res 2
scroll:  .res 1

.segment "BSS"
sprites = $0200   ; the sprite page copied by DMA at each vertical blank
scratch = $0300

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    lda #0
    sta $2000
    sta $2001

    ; Palette: 32 distinct colours.
    lda #$3F
    sta $2006
    lda #$00
    sta $2006
    ldx #0
:   txa
    clc
    adc #$11
    and #$3F
    sta $2007
    inx
    cpx #32
    bne :-

    ; Both name tables: every tile different along a row, attributes varied.
    lda #$20
    sta $2006
    lda #$00
    sta $2006
    ldy #8            ; 8 x 256 bytes = $2000-$27FF
    ldx #0
:   txa
    eor #$5A
    sta $2007
    inx
    bne :-
    dey
    bne :-

    ; Eight sprites side by side on line 100, the rest hidden below the screen.
    ldx #0
:   lda #$F0
    sta sprites,x
    inx
    bne :-
    ldx #0
    ldy #0
:   lda #99
    sta sprites,x
    tya
    sta sprites+1,x
    and #3
    sta sprites+2,x
    tya
    asl a
    asl a
    asl a
    asl a
    adc #40
    sta sprites+3,x
    inx
    inx
    inx
    inx
    iny
    cpy #8
    bne :-

    ; Sound: every channel on, every length counter held, the DMC looping a sample.
    lda #$1F
    sta $4015
    lda #$BF
    sta $4000
    lda #$08
    sta $4001
    lda #$FD
    sta $4002
    lda #$00
    sta $4003
    lda #$7F
    sta $4004
    lda #$08
    sta $4005
    lda #$A9
    sta $4006
    lda #$01
    sta $4007
    lda #$FF
    sta $4008
    lda #$D5
    sta $400A
    lda #$00
    sta $400B
    lda #$3A
    sta $400C
    lda #$04
    sta $400E
    lda #$00
    sta $400F
    lda #$4F          ; loop, fastest rate
    sta $4010
    lda #$00          ; sample at $C000: the checksum table
    sta $4012
    lda #$10          ; 257 bytes
    sta $4013
    lda #$1F
    sta $4015

    lda #$80          ; NMI at vertical blank
    sta $2000
    lda #$1E          ; background and sprites, leftmost column shown
    sta $2001

main:
    ldx #0
:   lda table,x
    clc
    adc sum
    sta sum
    eor counter
    sta scratch,x
    jsr mix
    inx
    bne :-
    inc counter
    bne main
    inc counter+1
    jmp main

mix:
    lda scratch,x
    lsr a
    ora sum
    sta scratch,x
    rts

nmi:
    pha
    lda #>sprites
    sta $4014
    inc scroll
    lda scroll
    sta $2005
    lda #0
    sta $2005
    pla
    rti

irq:
    rti

    .res $4000 - (* - reset)   ; the table lands at $C000, where the DMC can read it
table:
    .repeat 256, i
    .byte <(i * 73 + 17)
    .endrepeat

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
    .repeat 8192, i
    .byte <((i * 29) ^ (i >> 4))
    .endrepeat
