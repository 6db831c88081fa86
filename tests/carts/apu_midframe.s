; Sets square 1 to a 442 Hz tone with the channel off, waits for the vertical blank (when the
; frame's sound has just been made), waits 14145 cycles more and only then switches square 1
; on: the next frame's samples stay silent up to the sample of that write, about 345.

.segment "HEADER"
    .byte "NES", $1A, 2, 1, 0, 0
    .res 8, 0

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    lda #$BF            ; duty 50%, length halted, volume 15
    sta $4000
    lda #$FD            ; period 253
    sta $4002
    lda #$00
    sta $4003
wait:
    bit $2002
    bpl wait
    ldx #11             ; 11 x 1286 - 1 cycles
outer:
    ldy #0
inner:
    dey                 ; 256 x 5 - 1 cycles
    bne inner
    dex
    bne outer
    lda #$01
    sta $4015
idle:
    jmp idle
interrupt:
    rti

.segment "VECTORS"
    .word interrupt, reset, interrupt
