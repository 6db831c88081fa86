; demo.s: the Kestrel demo cartridge. A title screen, then a landscape that scrolls under a
; status bar held still by a sprite-0 split: a kestrel steered with the controller catches
; balloons for points, sparrows cross the sky and the water runs by palette rotation.
;
; Memory: zero page $00-$EF and RAM $0200-$06FF are the demo's. Zero page $F0-$FF and RAM
; $0700-$07FF belong to the music (music.s, segments MUSIC_ZP and MUSIC_BSS); the demo
; reaches the music only through music_init, music_tick (from the NMI) and sound_effect.

.import music_init, music_tick, sound_effect

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
OAMADDR   = $2003
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
OAMDMA    = $4014
JOYPAD1   = $4016

CTRL_NMI  = $88          ; NMI on, sprites from $1000, background from $0000
MASK_SHOW = $1E          ; background and sprites, also in the leftmost 8 pixels

BUTTON_A     = $80       ; bits of `pad` as read: A B Select Start Up Down Left Right
BUTTON_START = $10
BUTTON_UP    = $08
BUTTON_DOWN  = $04
BUTTON_LEFT  = $02
BUTTON_RIGHT = $01

SCORE_ADDR = $2039       ; status bar row 1, columns 25-29
TIME_ADDR  = $205B       ; status bar row 2, columns 27-29
DIGIT_TILE = $B0         ; "0" in the status bar's font

SPLIT_Y      = 30        ; sprite 0 hits on line 31, the status bar's last
BALLOONS     = 4
SPARROWS     = 3
TITLE_FRAMES = 240       ; the title gives way to the playfield by itself after this long

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $01, $00   ; 32 KB PRG, 8 KB CHR, vertical mirroring, mapper 0
    .res 8, 0

.segment "ZEROPAGE"
nmi_count:     .res 1
frame_ready:   .res 1    ; nonzero: oam and palette are complete for the NMI to upload
mode:          .res 1    ; 0 title, 1 playfield
pad:           .res 1    ; buttons held
pad_new:       .res 1    ; buttons pressed since the last frame
ptr:           .res 2
tmp:           .res 1
index:         .res 1
half:          .res 1
frame:         .res 1
timer:         .res 1
scroll_x:      .res 2    ; 0-511 across the two name tables
bird_x:        .res 1
bird_y:        .res 1
flash:         .res 1    ; frames left of the kestrel's call
balloon_x:     .res BALLOONS
balloon_y:     .res BALLOONS
sparrow_x:     .res SPARROWS
sparrow_y:     .res SPARROWS
sparkle_x:     .res 1
sparkle_y:     .res 1
sparkle_time:  .res 1
score:         .res 5    ; decimal digits, most significant first
seconds:       .res 3
second_frames: .res 1
random:        .res 1
oam_next:      .res 1

.segment "OAM"
oam: .res 256

.segment "BSS"
palette: .res 32

.segment "CODE"

reset:
    sei
    cld
    ldx #$FF
    txs
    inx
    stx PPUCTRL
    stx PPUMASK
@vblank1:
    bit PPUSTATUS
    bpl @vblank1
    lda #0
    tax
@clear_zp:
    sta $00,x
    inx
    cpx #$F0
    bne @clear_zp
    ldx #0
@clear_ram:
    sta $0200,x
    sta $0300,x
    sta $0400,x
    sta $0500,x
    sta $0600,x
    inx
    bne @clear_ram
    lda #$5A
    sta random
    jsr music_init
    jsr start_title

main_loop:
    jsr wait_frame
    jsr read_pad
    inc frame
    lda mode
    bne @playfield
    jsr title_frame
    jmp main_loop
@playfield:
    jsr wait_split
    jsr play_frame
    jmp main_loop

; The NMI uploads what the main loop prepared, starts the frame at the top-left of the
; first name table and plays the music.
nmi:
    pha
    txa
    pha
    tya
    pha
    lda frame_ready
    beq @scroll
    lda #0
    sta OAMADDR
    lda #>oam
    sta OAMDMA
    jsr upload_palette
    lda mode
    beq @uploaded
    jsr upload_status
@uploaded:
    lda #0
    sta frame_ready
@scroll:
    bit PPUSTATUS
    lda #CTRL_NMI
    sta PPUCTRL
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    jsr music_tick
    inc nmi_count
    pla
    tay
    pla
    tax
    pla
irq:
    rti

wait_frame:
    lda nmi_count
@wait:
    cmp nmi_count
    beq @wait
    rts

read_pad:
    lda pad
    sta tmp
    lda #1
    sta JOYPAD1
    lda #0
    sta JOYPAD1
    ldx #8
@bit:
    lda JOYPAD1
    lsr a
    rol pad
    dex
    bne @bit
    lda tmp
    eor #$FF
    and pad
    sta pad_new
    rts

; Waits for the sprite-0 hit on the status bar's last line, then scrolls what lies below.
wait_split:
@previous:
    bit PPUSTATUS
    bvs @previous            ; last frame's hit, cleared when this frame starts
@hit:
    bit PPUSTATUS
    bvc @hit
    lda scroll_x+1
    and #1
    ora #CTRL_NMI
    sta PPUCTRL
    lda scroll_x
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    rts

upload_palette:
    bit PPUSTATUS
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
@next:
    lda palette,x
    sta PPUDATA
    inx
    cpx #32
    bne @next
    rts

upload_status:
    lda #>SCORE_ADDR
    sta PPUADDR
    lda #<SCORE_ADDR
    sta PPUADDR
    ldx #0
@score:
    lda score,x
    ora #DIGIT_TILE
    sta PPUDATA
    inx
    cpx #5
    bne @score
    lda #>TIME_ADDR
    sta PPUADDR
    lda #<TIME_ADDR
    sta PPUADDR
    ldx #0
@time:
    lda seconds,x
    ora #DIGIT_TILE
    sta PPUDATA
    inx
    cpx #3
    bne @time
    rts

screen_off:
    lda #0
    sta PPUCTRL
    sta PPUMASK
    rts

; Uploads the palette and sprites, then shows the picture from the next frame on.
screen_on:
    jsr upload_palette
    lda #0
    sta OAMADDR
    lda #>oam
    sta OAMDMA
@vblank:
    bit PPUSTATUS
    bpl @vblank
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #CTRL_NMI
    sta PPUCTRL
    lda #MASK_SHOW
    sta PPUMASK
    rts

; Copies 1 KB from (A low, X high) to the name table at PPU address Y * 256.
copy_table:
    sta ptr
    stx ptr+1
    bit PPUSTATUS
    sty PPUADDR
    lda #0
    sta PPUADDR
    ldx #4
    ldy #0
@byte:
    lda (ptr),y
    sta PPUDATA
    iny
    bne @byte
    inc ptr+1
    dex
    bne @byte
    rts

; Copies 32 bytes from (A low, X high) into the palette.
set_palette:
    sta ptr
    stx ptr+1
    ldy #31
@next:
    lda (ptr),y
    sta palette,y
    dey
    bpl @next
    rts

; Adds one to the decimal digit at zero-page address X, carrying into the Y - 1 digits
; before it.
add_one:
    inc 0,x
    lda 0,x
    cmp #10
    bcc @done
    lda #0
    sta 0,x
    dex
    dey
    bne add_one
@done:
    rts

; An 8-bit linear feedback shift register: the same sequence on every run.
next_random:
    lda random
    asl a
    bcc @done
    eor #$1D
@done:
    sta random
    rts

; ---- the title screen ----

start_title:
    jsr screen_off
    lda #<title_screen
    ldx #>title_screen
    ldy #$20
    jsr copy_table
    lda #<title_palette
    ldx #>title_palette
    jsr set_palette
    lda #$FF
    ldx #0
@hide:
    sta oam,x
    inx
    bne @hide
    lda #0
    sta mode
    sta timer
    sta bird_x
    lda #144
    sta bird_y
    jmp screen_on

title_frame:
    inc timer
    lda timer                ; the logo runs through the rainbow, a colour every 4 frames
    lsr a
    lsr a
    and #7
    tax
    lda rainbow,x
    sta palette+5
    lda #$30                 ; "PRESS START" blinks
    ldx #$00
    bit timer
    bvc @shown
    lda #$0F
    ldx #$0F
@shown:
    sta palette+9
    stx palette+10
    inc bird_x               ; the kestrel glides across below the logo
    lda frame
    lsr a
    and #31
    tax
    lda sway_wide,x
    clc
    adc #144
    sta bird_y
    lda #4
    sta oam_next
    jsr draw_bird
    lda pad_new
    and #BUTTON_START
    bne @start
    lda timer
    cmp #TITLE_FRAMES
    bcs @start
    lda #1
    sta frame_ready
    rts
@start:
    jmp start_play

; ---- the playfield ----

start_play:
    jsr screen_off
    lda #<scene
    ldx #>scene
    ldy #$20
    jsr copy_table
    lda #<(scene + 1024)
    ldx #>(scene + 1024)
    ldy #$24
    jsr copy_table
    lda #<play_palette
    ldx #>play_palette
    jsr set_palette
    lda #1
    sta mode
    lda #0
    sta scroll_x
    sta scroll_x+1
    sta flash
    sta sparkle_time
    lda #48
    sta bird_x
    lda #104
    sta bird_y
    ldx #BALLOONS - 1
@balloon:
    lda balloon_start_x,x
    sta balloon_x,x
    lda balloon_start_y,x
    sta balloon_y,x
    dex
    bpl @balloon
    ldx #SPARROWS - 1
@sparrow:
    lda sparrow_start_x,x
    sta sparrow_x,x
    lda sparrow_start_y,x
    sta sparrow_y,x
    dex
    bpl @sparrow
    jsr build_play_oam
    jmp screen_on

play_frame:
    inc scroll_x
    bne @scrolled
    lda scroll_x+1
    eor #1
    sta scroll_x+1
@scrolled:
    jsr steer_bird
    jsr move_balloons
    jsr move_sparrows
    jsr count_time
    jsr animate_palettes
    jsr build_play_oam
    lda #1
    sta frame_ready
    rts

steer_bird:
    lda pad
    and #BUTTON_UP
    beq @not_up
    lda bird_y
    cmp #36
    bcc @not_up
    dec bird_y
    dec bird_y
@not_up:
    lda pad
    and #BUTTON_DOWN
    beq @not_down
    lda bird_y
    cmp #190
    bcs @not_down
    inc bird_y
    inc bird_y
@not_down:
    lda pad
    and #BUTTON_LEFT
    beq @not_left
    lda bird_x
    cmp #18
    bcc @not_left
    dec bird_x
    dec bird_x
@not_left:
    lda pad
    and #BUTTON_RIGHT
    beq @not_right
    lda bird_x
    cmp #224
    bcs @not_right
    inc bird_x
    inc bird_x
@not_right:
    lda pad_new
    and #BUTTON_A
    beq @done
    lda #16
    sta flash
    jsr sound_effect
@done:
    rts

; Balloons drift with the ground and rise every other frame; one the kestrel touches pops.
move_balloons:
    lda sparkle_time
    beq @sparkled
    dec sparkle_time
@sparkled:
    ldx #0
@next:
    dec balloon_x,x
    txa
    eor frame
    and #1
    bne @moved
    dec balloon_y,x
    lda balloon_y,x
    cmp #8                   ; risen under the status bar: start again from below
    bne @moved
    jsr respawn_balloon
@moved:
    lda balloon_y,x
    cmp #32
    bcc @missed
    cmp #232
    bcs @missed
    sec                      ; overlapping when -5 <= balloon - kestrel < 14, both ways
    sbc bird_y
    clc
    adc #5
    cmp #19
    bcs @missed
    lda balloon_x,x
    sec
    sbc bird_x
    clc
    adc #5
    cmp #19
    bcs @missed
    jsr pop_balloon
@missed:
    inx
    cpx #BALLOONS
    bne @next
    rts

; X: the balloon.
pop_balloon:
    lda balloon_x,x
    sta sparkle_x
    lda balloon_y,x
    sta sparkle_y
    lda #24
    sta sparkle_time
    stx index
    ldx #score + 3           ; ten points
    ldy #4
    jsr add_one
    ldx index
respawn_balloon:
    lda #240
    sta balloon_y,x
    jsr next_random
    sta balloon_x,x
    rts

; Sparrows fly left faster than the ground and come back at a new height.
move_sparrows:
    ldx #0
@next:
    lda sparrow_x,x
    sec
    sbc #2
    sta sparrow_x,x
    bcs @flying
    jsr next_random
    and #63
    adc #44
    sta sparrow_y,x
@flying:
    inx
    cpx #SPARROWS
    bne @next
    rts

count_time:
    inc second_frames
    lda second_frames
    cmp #60
    bcc @done
    lda #0
    sta second_frames
    ldx #seconds + 2
    ldy #3
    jsr add_one
@done:
    rts

; The water's three colours rotate every 8 frames; the kestrel flashes while it calls.
animate_palettes:
    lda frame
    and #7
    bne @water_done
    lda palette+13
    ldx palette+14
    stx palette+13
    ldx palette+15
    stx palette+14
    sta palette+15
@water_done:
    lda #$27
    ldx flash
    beq @colour
    dec flash
    txa
    and #2
    beq @rust
    lda #$30
    bne @colour
@rust:
    lda #$27
@colour:
    sta palette+17
    rts

build_play_oam:
    lda #SPLIT_Y             ; sprite 0: the split marker, behind the opaque status bar
    sta oam+0
    lda #$00
    sta oam+1
    lda #$20
    sta oam+2
    lda #8
    sta oam+3
    lda #4
    sta oam_next
    jsr draw_bird
    jsr draw_balloons
    jsr draw_sparrows
    ldy oam_next
    lda sparkle_time
    beq @hide
    lda sparkle_y
    sta oam,y
    lda #$0E
    sta oam+1,y
    lda #$02
    sta oam+2,y
    lda sparkle_x
    sta oam+3,y
    iny
    iny
    iny
    iny
@hide:
    lda #$FF
@next:
    sta oam,y
    iny
    iny
    iny
    iny
    bne @next
    rts

; The kestrel's four sprites at bird_x, bird_y; the wings beat every 8 frames.
draw_bird:
    lda frame
    and #8
    lsr a
    clc
    adc #$02
    sta tmp
    ldy oam_next
    ldx #0
@quarter:
    lda bird_y
    clc
    adc quarter_dy,x
    sta oam,y
    txa
    clc
    adc tmp
    sta oam+1,y
    lda #$00
    sta oam+2,y
    lda bird_x
    clc
    adc quarter_dx,x
    sta oam+3,y
    iny
    iny
    iny
    iny
    inx
    cpx #4
    bne @quarter
    sty oam_next
    rts

; Each balloon is a body over a string, swaying; red and yellow by turns, and behind the
; background while under the status bar.
draw_balloons:
    lda frame
    lsr a
    sta half
    ldx #0
@next:
    stx index
    ldy oam_next
    lda balloon_y,x
    sta oam,y
    clc
    adc #8
    sta oam+4,y
    lda #$0A
    sta oam+1,y
    lda #$0B
    sta oam+5,y
    txa
    and #1
    clc
    adc #1
    sta tmp
    lda balloon_y,x
    cmp #32
    bcs @in_front
    lda tmp
    ora #$20
    sta tmp
@in_front:
    lda tmp
    sta oam+2,y
    sta oam+6,y
    txa
    asl a
    asl a
    asl a
    clc
    adc half
    and #31
    tax
    lda sway,x
    ldx index
    clc
    adc balloon_x,x
    sta oam+3,y
    sta oam+7,y
    tya
    clc
    adc #8
    sta oam_next
    inx
    cpx #BALLOONS
    bne @next
    rts

draw_sparrows:
    lda frame
    and #4
    lsr a
    lsr a
    clc
    adc #$0C
    sta tmp
    ldx #0
@next:
    stx index
    ldy oam_next
    txa
    asl a
    asl a
    asl a
    adc index
    adc index
    adc index
    adc frame
    and #31
    tax
    lda sway_wide,x
    ldx index
    clc
    adc sparrow_y,x
    sta oam,y
    lda tmp
    sta oam+1,y
    lda #$03
    sta oam+2,y
    lda sparrow_x,x
    sta oam+3,y
    tya
    clc
    adc #4
    sta oam_next
    inx
    cpx #SPARROWS
    bne @next
    rts

.segment "RODATA"

; Background palettes 0-3, then sprite palettes 0-3. Entry 16 is the universal colour again.
title_palette:
    .byte $0F, $30, $00, $10,  $0F, $16, $00, $30,  $0F, $30, $00, $10,  $0F, $30, $00, $10
    .byte $0F, $27, $0F, $38,  $0F, $16, $36, $30,  $0F, $28, $38, $30,  $0F, $00, $0F, $30
play_palette:
    .byte $21, $30, $10, $01,  $21, $10, $00, $30,  $21, $2A, $09, $17,  $21, $0C, $1C, $2C
    .byte $21, $27, $0F, $38,  $21, $16, $36, $30,  $21, $28, $38, $30,  $21, $00, $0F, $30

rainbow:
    .byte $16, $27, $28, $2A, $2B, $2C, $22, $24

; 3 * sin and 6 * sin over 32 steps
sway:
    .byte 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 2, 2, 2, 1, 1
    .byte 0, <-1, <-1, <-2, <-2, <-2, <-3, <-3, <-3, <-3, <-3, <-2, <-2, <-2, <-1, <-1
sway_wide:
    .byte 0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1
    .byte 0, <-1, <-2, <-3, <-4, <-5, <-6, <-6, <-6, <-6, <-6, <-5, <-4, <-3, <-2, <-1

quarter_dx: .byte 0, 8, 0, 8
quarter_dy: .byte 0, 0, 8, 8

balloon_start_x: .byte 60, 120, 180, 236
balloon_start_y: .byte 200, 150, 100, 240
sparrow_start_x: .byte 80, 160, 240
sparrow_start_y: .byte 56, 76, 96

scene:        .incbin "demo_scene.bin"
title_screen: .incbin "demo_title.bin"

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
    .incbin "demo_chr.bin"
