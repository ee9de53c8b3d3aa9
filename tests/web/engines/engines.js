// What the page offers the test: drawWithPhaser and drawWithPixi take an atlas (its
// image and data, how the engine loads it, and each frame's key and place) and give
// back the canvas's pixels as RGBA, in base64. A frame's place is its whole sprite's
// top-left (x, y), or, with the atlas's `pivots`, where its pivot goes (px, py), the
// engine placing the sprite by the pivot the data gives it.
"use strict";

// The canvas's pixels as a 2D canvas sees them.
function pixelsOf(canvas, width, height) {
  const copy = document.createElement("canvas");
  copy.width = width;
  copy.height = height;
  const context = copy.getContext("2d");
  context.drawImage(canvas, 0, 0);
  const rgba = context.getImageData(0, 0, width, height).data;
  let text = "";
  for (let at = 0; at < rgba.length; at += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(at, at + 0x8000));
  return btoa(text);
}

window.drawWithPhaser = (atlas) => new Promise((done, failed) => {
  const game = new Phaser.Game({
    type: Phaser.WEBGL,
    width: atlas.width,
    height: atlas.height,
    transparent: true,
    pixelArt: true,
    banner: false,
    audio: { noAudio: true },
    render: { preserveDrawingBuffer: true, antialias: false, roundPixels: true },
    scene: {
      preload() {
        this.load.on("loaderror", (file) => failed(new Error(`Phaser could not load ${file.src}`)));
        if (atlas.aseprite) this.load.aseprite("atlas", atlas.image, atlas.data);
        else this.load.atlas("atlas", atlas.image, atlas.data);
      },
      create() {
        const texture = this.textures.get("atlas");
        for (const f of atlas.frames) {
          if (!texture.has(f.phaser)) return failed(new Error(`Phaser has no frame ${f.phaser}`));
          // the frame's pivot sets the image's origin
          if (atlas.pivots) this.add.image(f.px, f.py, "atlas", f.phaser);
          else this.add.image(f.x, f.y, "atlas", f.phaser).setOrigin(0, 0);
        }
        this.game.events.once("postrender", () => {
          const pixels = pixelsOf(game.canvas, atlas.width, atlas.height);
          game.destroy(true);
          done(pixels);
        });
      },
    },
  });
});

window.drawWithPixi = async (atlas) => {
  const app = new PIXI.Application();
  await app.init({ width: atlas.width, height: atlas.height, backgroundAlpha: 0, antialias: false,
                   preference: "webgl", preserveDrawingBuffer: true, autoStart: false });
  document.body.appendChild(app.canvas);
  PIXI.TextureSource.defaultOptions.scaleMode = "nearest";
  const sheet = await PIXI.Assets.load(atlas.data);
  for (const f of atlas.frames) {
    const texture = sheet.textures[f.pixi];
    if (!texture) throw new Error(`PixiJS has no frame ${f.pixi}`);
    // the frame's pivot is its texture's anchor
    const sprite = new PIXI.Sprite(texture);
    if (atlas.pivots) {
      sprite.position.set(f.px, f.py);
    } else {
      sprite.anchor.set(0, 0);
      sprite.position.set(f.x, f.y);
    }
    app.stage.addChild(sprite);
  }
  app.render();
  const pixels = pixelsOf(app.canvas, atlas.width, atlas.height);
  app.destroy(true);
  await PIXI.Assets.unload(atlas.data);
  return pixels;
};
